#pragma once
// Answers the program's modal dialogs and alerts as a user would: whenever a
// modal loop has nothing to do, the next queued step acts on the dialog in
// front (the alert that runs, else the current dialog), by item number.
// With no step left the test fails, once, and the dialog is dismissed; one
// that still waits after a few dismissals (its Cancel disabled, its OK
// refused) is left by throwing DialogLeftWaiting out of the modal loop, so
// that the test ends and the run goes on. A driver left by an exception
// closes the dialogs its test opened and left standing, so that the tests
// after it, run in the same program, see none of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class QWidget;
class DialogWindow;

struct DialogLeftWaiting : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class DialogDriver {
public:
    DialogDriver();
    ~DialogDriver();
    DialogDriver(const DialogDriver &) = delete;
    DialogDriver &operator=(const DialogDriver &) = delete;

    using Step = std::function<void()>;
    DialogDriver &then(Step step);
    // Selects the item's text and types text over it ('\n' is Return).
    DialogDriver &type(int16_t item, const std::string &text);
    DialogDriver &click(int16_t item);
    // A click with the mouse: the button takes the keys as it is pressed.
    DialogDriver &press(int16_t item);
    // The item has the keys, its whole text selected to be typed over.
    DialogDriver &expect_keys(int16_t item);
    // A key pressed and let go in the front dialog (Qt key code).
    DialogDriver &key(int qt_key, const std::string &text = {});

    size_t pending() const { return steps_.size(); }

    static DialogWindow *front();
    // Whether the item of the front dialog has the keys, its whole text
    // selected to be typed over.
    static ::testing::AssertionResult has_keys(int16_t number);
    static QWidget *item(int16_t number);
    // The item's text as shown (code page bytes).
    static std::string text(int16_t number);
    // The texts of the front dialog's items that their boxes cut off, and
    // the items that reach past the dialog's edge.
    static std::vector<std::string> clipped_texts();

private:
    static void idle();
    std::deque<Step> steps_;
    bool failed_ = false;
    int unanswered_ = 0; // dismissals since the last step the test gave
    void (*saved_)();
    int exceptions_ = 0;          // in flight when the driver began
    void *dialog_before_ = nullptr; // the dialog in front when it began
};

// Closes the dialogs that stand in front of `kept` (all of them for null),
// newest first, and ends the modal state their loops left; each closed one
// is named on stderr with the reason. The names of those closed.
std::vector<std::string> close_dialogs_left_open(const void *kept, const std::string &reason);

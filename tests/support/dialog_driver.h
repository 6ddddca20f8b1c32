#pragma once
// Answers the program's modal dialogs and alerts as a user would: whenever a
// modal loop has nothing to do, the next queued step acts on the dialog in
// front (the alert that runs, else the current dialog), by item number.
// With no step left the test fails, once, and the dialog is dismissed; one
// that still waits after a few dismissals (its Cancel disabled, its OK
// refused) is left by throwing DialogLeftWaiting out of the modal loop, so
// that the test ends and the run goes on.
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
    // A key pressed and let go in the front dialog (Qt key code).
    DialogDriver &key(int qt_key, const std::string &text = {});

    size_t pending() const { return steps_.size(); }

    static DialogWindow *front();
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
};

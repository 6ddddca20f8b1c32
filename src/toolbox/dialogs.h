#pragma once
// Dialog Manager: the alert window. The application decides which alert to
// show and with which texts and buttons; the layer puts it in front of the
// user and waits for the answer.
#include <cstdint>
#include <string>

enum AlertIcon : int16_t { NO_ICON = 0, INFORMATION_ICON = 1, QUESTION_ICON = 2 };

// What the user did with an alert. item is the button's number, or -1 when
// the alert could not be shown. shift_held tells whether Shift was down when
// the button was chosen (it opens the debug dump menu for reports).
struct AlertAnswer {
    int16_t item;
    bool shift_held;
};

// An alert as it is put in front of the user, with ^0..^3 already replaced.
struct AlertView {
    int16_t alert_id;
    AlertIcon icon;
    const char *title; // "" when untitled
    std::string text;  // the static texts, one per line
    const char *const *buttons; // indexed by item number; null where an item is no button
    int16_t button_items;       // highest item number + 1
    int16_t default_item;
    int16_t cancel_item;        // answered by Escape; 0 when Escape does nothing
};

// Shows the alert as a modal window and waits for a button (Escape and the
// close box choose cancel_item where there is one). Only where a user can
// answer (can_show_message_box).
AlertAnswer run_alert_dialog(const AlertView &alert);

// Shows the program's busy cursor (while a reformat is pending) or the
// arrow for as long as it lives, then puts the previous cursor back.
struct AlertCursor {
    explicit AlertCursor(bool busy);
    ~AlertCursor();
    AlertCursor(const AlertCursor &) = delete;
    AlertCursor &operator=(const AlertCursor &) = delete;
    bool active;
};

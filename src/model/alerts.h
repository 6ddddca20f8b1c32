#pragma once
// Alerts: dialog templates of the toolbox identified by number, each with a
// title, texts in which ^0..^3 stand for the parameter texts, and numbered
// buttons. The question alerts turn the button into a fixed answer code that
// callers everywhere rely on.
#include <cstdint>
#include <string>

#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/quickdra.h"

enum : int16_t {
    FATAL_ALERT = 30163,          // "Quit" (1)
    MESSAGE_ALERT = 16841,        // "Continue" (2); item 1 is the text
    LOGIC_ERROR_ALERT = 22740,    // "Quit Vorn, No Save" (1), "Continue" (2)
    REALLY_TITLED_ALERT = 20148,  // "Continue" (1), "Cancel" (2)
    REALLY_UNTITLED_ALERT = 2301, // the same without a title
    YESNO_FORM_ALERT = 13717,     // "Yes" (1), "No" (2)
    YESNO_ALERT = 21657,          // the same question, other layout
    YESNOCAN_ALERT = 20062,       // "Yes" (1), "Cancel" (2), "No" (3)
    ABOUT_ALERT = 15462,          // "Continue" (1)
};

enum : int16_t { YES_ANSWER = 86, NO_ANSWER = 87, CANCEL_ANSWER = 88 };

// The parameter texts ^0..^3 of the next alert.
void set_alert_param_texts(const char *t0, const char *t1, const char *t2, const char *t3);
const char *alert_param_text(int n);

// Splits a message into ^0 and ^1: a message of 255 characters or more gives
// its first 255 characters as ^0 and the rest as ^1; ^2 and ^3 are empty.
void set_alert_text(const char *message);

// Shows alert `alert_id` (an unknown number cannot be shown) and waits for
// an answer.
AlertAnswer show_alert(AlertIcon icon, int16_t alert_id);

// Tests answer alerts through this instead of a person; null shows the real
// dialog. Where no person can answer (no display), alerts are not shown.
using AlertHook = AlertAnswer (*)(const AlertView &alert);
extern AlertHook alert_hook;

int16_t really_alert(const char *message, int16_t titled); // 1 Continue, 0 Cancel
int16_t yesno_alert(const char *message, int16_t form);    // 1 Yes, 0 No
int16_t yesnocan_alert(const char *message);               // 86 Yes, 87 No, 88 Cancel
void about_vorn_alert();

// The key filter other dialogs' filters call: Return (13) or Enter (3)
// answers item 1, Escape (27) item 2; anything else is not handled.
bool alert_filter(DialogPtr dialog, EventRecord *event, int16_t *item);

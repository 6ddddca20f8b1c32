#include "model/alerts.h"

#include "model/cursors.h"
#include "model/debug_log.h"
#include "model/report_error.h"
#include "shell/shell_services.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialogs.h"
#include "toolbox/globals.h"
#include "toolbox/utility.h"

#include <algorithm>
#include <cstdio>
#include <vector>

AlertHook alert_hook = nullptr;

namespace {

// The alert's static texts, one per line, with the parameter texts in place.
std::string alert_text(const DialogTemplate &alert)
{
    std::string out;
    for (const DialogItemTemplate &item : alert.items) {
        if (item.kind != ItemKind::static_text)
            continue;
        if (!out.empty())
            out += '\n';
        for (const char *p = item.text; *p; ++p) {
            if (p[0] == '^' && p[1] >= '0' && p[1] <= '3') {
                out += G->paramText[p[1] - '0'];
                ++p;
            } else {
                out += *p;
            }
        }
    }
    return out;
}

// A question is asked under the arrow; the cursor in force comes back
// before anything else is reported.
AlertAnswer ask_under_arrow(int16_t alert_id)
{
    save_cursor();
    set_cursor(ARROW_CURSOR);
    AlertAnswer answer = show_alert(NO_ICON, alert_id);
    restore_cursor();
    return answer;
}

} // namespace

// Kept where the toolbox's alerts read their parameter texts. Text made at
// run time is copied as it is, never cut at a leading "p".
void set_alert_param_texts(const char *t0, const char *t1, const char *t2, const char *t3)
{
    const char *texts[4] = {t0, t1, t2, t3};
    for (int i = 0; i < 4; ++i)
        std::snprintf(G->paramText[i], sizeof G->paramText[i], "%s", texts[i] ? texts[i] : "");
}

const char *alert_param_text(int n)
{
    return n >= 0 && n < 4 ? G->paramText[n] : "";
}

void set_alert_text(const char *message)
{
    constexpr size_t first_part = 255;
    std::string text = message ? message : "";
    if (text.size() >= first_part)
        set_alert_param_texts(text.substr(0, first_part).c_str(), text.substr(first_part).c_str(), "", "");
    else
        set_alert_param_texts(text.c_str(), "", "", "");
}

AlertAnswer show_alert(AlertIcon icon, int16_t alert_id)
{
    const DialogTemplate *alert = find_dialog_template(alert_id);
    if (!alert)
        return {-1, false};
    if (alert_hook) {
        int16_t items = 0;
        for (const DialogItemTemplate &item : alert->items)
            items = std::max<int16_t>(items, int16_t(item.number + 1));
        std::vector<const char *> buttons(size_t(items), nullptr);
        for (const DialogItemTemplate &item : alert->items)
            if (item.kind == ItemKind::push_button)
                buttons[size_t(item.number)] = item.text;
        AlertView view{alert_id, icon, alert->title, alert_text(*alert), buttons.data(), items,
                       alert->default_item, alert->cancel_item};
        return alert_hook(view);
    }
    if (!modal_idle_hook && !can_show_message_box()) {
        // Nobody could answer: the alert is not drawn; keep its text.
        debug_log("alert %d %s: %s", alert_id, alert->title, alert_text(*alert).c_str());
        return {-1, false};
    }
    int16_t item = __Alert(icon, alert_id, nullptr);
    return {item, item != -1 && shift_key_down()};
}

namespace {

// How a question alert turns its buttons into answers.
struct Question {
    int16_t items;         // buttons 1..items
    int16_t results[3];    // answer of item 1, 2, 3
    int16_t fallback;      // when the alert fails or answers oddly
    const char *not_drawn; // reported when the alert cannot be shown
    const char *unknown;   // reported for an item outside the buttons
};

int16_t ask(const char *message, int16_t alert_id, const Question &q)
{
    set_alert_text(message);
    AlertAnswer answer = ask_under_arrow(alert_id);
    if (answer.item >= 1 && answer.item <= q.items)
        return q.results[answer.item - 1];
    report_error(4, "%s", answer.item == -1 ? q.not_drawn : q.unknown);
    return q.fallback;
}

} // namespace

int16_t really_alert(const char *message, int16_t titled)
{
    static const Question q{2, {1, 0}, 0, "really_alert not drawn", "Unknown alert_result in really_alert."};
    return ask(message, titled ? REALLY_TITLED_ALERT : REALLY_UNTITLED_ALERT, q);
}

int16_t yesno_alert(const char *message, int16_t form)
{
    static const Question q{2, {1, 0}, 0, "yesno_alert not drawn", "Unknown alert_result in yesno_alert"};
    return ask(message, form ? YESNO_FORM_ALERT : YESNO_ALERT, q);
}

int16_t yesnocan_alert(const char *message)
{
    static const Question q{3, {YES_ANSWER, CANCEL_ANSWER, NO_ANSWER}, CANCEL_ANSWER, "yesnocan_alert not drawn",
                            "Unknown alert_result in yesnocan_alert"};
    return ask(message, YESNOCAN_ALERT, q);
}

void about_vorn_alert()
{
    set_alert_param_texts(program_version_text, "",
                          "How to use Vorn, questions and reports: see \"Using Vorn\" in the README file that "
                          "comes with Vorn.",
                          "Thank you for using Vorn.");
    AlertAnswer answer = ask_under_arrow(ABOUT_ALERT);
    if (answer.item == -1)
        report_error(4, "about_vorn_alert not drawn");
    else if (answer.item != 1)
        report_error(4, "Unknown alert_result in about_vorn_alert");
}

bool alert_filter(DialogPtr, EventRecord *event, int16_t *item)
{
    if (!event || event->what != keyDown)
        return false;
    switch (event->message & 0xFF) {
    case 13:
    case 3:
        *item = 1;
        return true;
    case 27:
        *item = 2;
        return true;
    default:
        return false;
    }
}

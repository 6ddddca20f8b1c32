/*
 * Swaps the program's alert hook for a static function that finds the living object through one
 * file-level pointer and hands out its answers in the order queued; destruction restores the saved
 * hook and sink.
 */
#include "support/alert_answers.h"

#include <gtest/gtest.h>

namespace {
ScriptedAlerts *active = nullptr;
}

ScriptedAlerts::ScriptedAlerts() : saved_hook_(alert_hook), saved_sink_(report_error_sink)
{
    active = this;
    alert_hook = &ScriptedAlerts::hook;
    report_error_sink = nullptr;
}

ScriptedAlerts::~ScriptedAlerts()
{
    alert_hook = saved_hook_;
    report_error_sink = saved_sink_;
    active = nullptr;
}

ScriptedAlerts &ScriptedAlerts::answer(int16_t item, bool shift_held)
{
    answers_.push_back({item, shift_held});
    return *this;
}

AlertAnswer ScriptedAlerts::hook(const AlertView &alert)
{
    ShownAlert s{alert.alert_id, alert.icon, alert.title, alert.text, {}, alert.default_item};
    for (int16_t i = 0; i < alert.button_items; ++i)
        s.buttons.push_back(alert.buttons[i] ? alert.buttons[i] : "");
    // Only trailing blanks go: "OK", "", "Cancel", "" keeps three entries, so an index still
    // equals its item number.
    while (!s.buttons.empty() && s.buttons.back().empty())
        s.buttons.pop_back();
    active->shown.push_back(s);
    if (active->answers_.empty()) {
        ADD_FAILURE() << "alert " << alert.alert_id << " shown with no answer queued: " << alert.text;
        return {NOT_DRAWN, false};
    }
    AlertAnswer a = active->answers_.front();
    active->answers_.pop_front();
    return a;
}

#pragma once
// Answers alerts from a script instead of a person and records every alert
// shown, with its number, title, text and buttons. While one is alive,
// report_error shows its alerts (no report sink is in force).
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "model/alerts.h"
#include "model/report_error.h"
#include "support/internal_reports.h"

struct ShownAlert {
    int16_t id;
    AlertIcon icon;
    std::string title;
    std::string text;
    std::vector<std::string> buttons; // by item number from 0; "" where the item is no button
    int16_t default_item;
};

class ScriptedAlerts {
public:
    ScriptedAlerts();
    ~ScriptedAlerts();
    ScriptedAlerts(const ScriptedAlerts &) = delete;
    ScriptedAlerts &operator=(const ScriptedAlerts &) = delete;

    // Queues the answer to the next alert: its button number, or
    // NOT_DRAWN for an alert the toolbox fails to show.
    ScriptedAlerts &answer(int16_t item, bool shift_held = false);
    static constexpr int16_t NOT_DRAWN = -1;

    std::vector<ShownAlert> shown;
    // An alert with no queued answer fails the test and is "not drawn".
    size_t unanswered() const { return answers_.size(); }

private:
    static AlertAnswer hook(const AlertView &alert);
    std::deque<AlertAnswer> answers_;
    AlertHook saved_hook_;
    ReportSink saved_sink_;
};

#pragma once
// Every test fails on an internal (level 4 and the like) or fatal report it
// does not check. A report counts as checked when the test raised it inside
// a scope that provokes it on purpose, or when the test looked for its text
// afterwards (ReportCapture::contains, or internal_report_checked). Whoever
// shows or captures the report makes no difference: a sink of the test's own
// takes the alert, not the duty to look at it.
#include <cstdint>
#include <string>

// Installs the watch on the error reporter and the check at each test's end
// (the test programs' main does).
void fail_tests_on_internal_reports();

// Alive while a test provokes internal reports on purpose and checks them by
// its own means (the alerts it scripted, a thrown fatal report, a log).
class InternalReportsExpected {
public:
    InternalReportsExpected();
    ~InternalReportsExpected();
    InternalReportsExpected(const InternalReportsExpected &) = delete;
    InternalReportsExpected &operator=(const InternalReportsExpected &) = delete;
};

// Marks every unchecked internal report of the running test whose text
// holds `text` as checked; whether there was one.
bool internal_report_checked(const std::string &text);

// Whether a report of this level is internal or fatal: anything but the
// user's messages (level 2) and nothing (0).
inline bool internal_report_level(int16_t level) { return level != 0 && level != 2; }

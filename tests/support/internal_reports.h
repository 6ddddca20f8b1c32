#pragma once
// Every test fails on an internal (level 4 and the like) or fatal report,
// except while it captures reports itself (a report sink of its own, such
// as ReportCapture's, or ScriptedAlerts) or inside a scope that provokes
// one on purpose.
#include <cstdint>

// Installs the watch on the error reporter (the test programs' main does).
void fail_tests_on_internal_reports();

// Alive while a test provokes internal reports on purpose.
class InternalReportsExpected {
public:
    InternalReportsExpected();
    ~InternalReportsExpected();
    InternalReportsExpected(const InternalReportsExpected &) = delete;
    InternalReportsExpected &operator=(const InternalReportsExpected &) = delete;
};

// Whether a report of this level is internal or fatal: anything but the
// user's messages (level 2) and nothing (0).
inline bool internal_report_level(int16_t level) { return level != 0 && level != 2; }

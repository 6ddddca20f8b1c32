#pragma once
// Sees every report_error first, whatever then shows it: the test programs
// install one that fails the running test on an internal or fatal report.
#include <cstdint>

using ReportWatch = void (*)(int16_t level, const char *message);
extern ReportWatch report_error_watch;

#pragma once
// The program's one channel for messages: report_error shows an alert chosen
// by level (1 and 3 fatal, 2 a message to the user, anything else an internal
// consistency check, 4 by convention) and the question alerts answer with
// fixed codes. Everything here runs on the user-interface thread only; the
// MIDI timer task must never report.
#include <cstdint>

void report_error(int16_t level, const char *format, ...) __attribute__((format(printf, 2, 3)));

// 0 gives 1; any other file-system result is reported at level 2 as
// "Error in program.  OsErr = %hd" and gives 0.
int16_t report_oserr(int16_t result);

// Where a report goes instead of an alert. Tests install one to capture
// messages and to answer alerts; it returns the item the user chose
// (1 the first button, 2 the second, ...). When it returns for a fatal level
// the program still ends, so a test sink for fatal reports throws instead.
using ReportSink = int (*)(int16_t level, const char *message);
extern ReportSink report_error_sink;

// The debug dump menu; holding Shift while answering a report opens it.
// The dump service installs itself here (null until then).
extern void (*choose_dump_proc)();

#include "model/report_error.h"
#include "model/report_repeats.h"
#include "model/report_watch.h"

#include "model/alerts.h"
#include "model/dumps.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "shell/shell_services.h"
#include "toolbox/files.h"
#include "toolbox/quickdra.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>

ReportSink report_error_sink = nullptr;
ReportWatch report_error_watch = nullptr;
void (*choose_dump_proc)() = choose_dump;

namespace {

bool is_fatal(int16_t level) { return level == 1 || level == 3; }

int repeat_guards = 0;
// The texts shown under a RepeatedReportsShownOnce, for the program's life.
std::set<std::string> &shown_in_repeated_passes()
{
    static std::set<std::string> shown;
    return shown;
}

int16_t alert_for_level(int16_t level)
{
    if (is_fatal(level))
        return FATAL_ALERT;
    return level == 2 ? MESSAGE_ALERT : LOGIC_ERROR_ALERT;
}

} // namespace

void report_error(int16_t level, const char *format, ...)
{
    // Longer messages are cut to the buffer; they are never written past it.
    char buffer[512];
    if (!format)
        format = "";
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    if (n <= 0)
        std::snprintf(buffer, sizeof buffer, "REPORT_ERROR %hd: %s", short(n), format);
    if (report_error_watch)
        report_error_watch(level, buffer);
    if (repeat_guards > 0 && !is_fatal(level) && !shown_in_repeated_passes().insert(buffer).second)
        return;

    // The alert draws through its own port; the caller may be drawing.
    GrafPtr saved_port = nullptr;
    GetPort(&saved_port);
    AlertAnswer answer{-1, false};
    if (report_error_sink) {
        answer.item = int16_t(report_error_sink(level, buffer));
    } else {
        set_alert_text(buffer);
        // The program's own cursor says that the page is still being formatted.
        save_cursor();
        set_cursor(PARTIALLY_FORMATTED ? FORMAT_CURSOR : ARROW_CURSOR);
        answer = show_alert(level == 2 ? INFORMATION_ICON : QUESTION_ICON, alert_for_level(level));
        restore_cursor();
    }

    if (answer.item != -1) {
        if (answer.shift_held) {
            if (choose_dump_proc)
                choose_dump_proc();
        } else if (answer.item == 1 && level != 2) {
            // Only the Quit buttons end the program here. A message alert
            // has no button numbered 1; reading its item 1 as Quit would let
            // a stray Enter end the program without saving.
            quit_application(0);
        }
    }
    // Fatal and "Quit Vorn, No Save" end without writing the preferences:
    // the state they would be written from may be what went wrong.
    if (is_fatal(level))
        quit_application(0);
    SetPort(saved_port);
}

RepeatedReportsShownOnce::RepeatedReportsShownOnce() { ++repeat_guards; }
RepeatedReportsShownOnce::~RepeatedReportsShownOnce() { --repeat_guards; }

int16_t report_oserr(int16_t result)
{
    if (result == 0)
        return 1;
    // The code alone tells a user nothing: what the system said goes with it.
    const std::string words = take_file_failure_words(result);
    if (words.empty())
        report_error(2, "Error in program.  OsErr = %hd", result);
    else
        report_error(2, "Error in program.  OsErr = %hd  (%s)", result, words.c_str());
    return 0;
}

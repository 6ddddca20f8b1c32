#include "model/report_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

ReportSink report_error_sink = nullptr;

void report_error(int16_t level, const char *format, ...)
{
    char buffer[512];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    if (n <= 0)
        std::snprintf(buffer, sizeof buffer, "REPORT_ERROR %hd: %s", short(n), format);

    int item = 2;
    if (report_error_sink)
        item = report_error_sink(level, buffer);
    else
        std::fprintf(stderr, "vorn: level %d: %s\n", level, buffer);
    if (level == 1 || level == 3)
        std::exit(1);
    (void)item;
}

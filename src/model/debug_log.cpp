/*
 * Formats a message into a 1024-byte buffer, cutting longer text, and passes it to debug_sink or
 * standard error.
 */
#include "model/debug_log.h"

#include <cstdarg>
#include <cstdio>

DebugSink debug_sink = nullptr;

void debug_log(const char *format, ...)
{
    char buffer[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    if (debug_sink)
        debug_sink(buffer);
    else
        std::fprintf(stderr, "%s\n", buffer);
}

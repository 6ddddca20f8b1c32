// Every benchmark program starts with reports going to the error output: an
// alert would wait for a user who is not there (or, without an application
// object, crash), and a consistency report means the benchmark measured a
// broken piece. Such a report and a fatal one end the run with a failure;
// a message to the user is printed and answered. A benchmark that expects
// reports installs a sink of its own.
#include <cstdio>
#include <cstdlib>

#include "model/report_error.h"

namespace {

int report_to_error_output(int16_t level, const char *message)
{
    std::fprintf(stderr, "report (level %d): %s\n", level, message);
    if (level != 2)
        std::abort();
    return 2;
}

[[maybe_unused]] const bool installed = (report_error_sink = report_to_error_output, true);

} // namespace

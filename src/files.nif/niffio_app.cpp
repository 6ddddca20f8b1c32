// The two application functions the library calls directly: the trace line
// writer and the fatal error function. The import subsystem supplies the real
// ones; these weak fallbacks keep the library usable (and linkable) on its
// own, writing no trace and ending the program on a fatal error.
#include "files.nif/niffio_parser.h"
#include "files.nif/niffio_writer.h"

#include "model/report_error.h"

__attribute__((weak)) void niff_trace(int, const char *, ...)
{
}

__attribute__((weak)) void niff_error(const char *message)
{
    report_error(3, "%s:ERROR:%s\n", "", message);
}

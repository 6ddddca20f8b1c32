// The application's trace line writer, which the library calls directly.
// The import subsystem supplies the real one; this weak fallback keeps the
// library usable (and linkable) on its own, writing no trace.
#include "files.nif/niffio_parser.h"

__attribute__((weak)) void niff_trace(int, const char *, ...)
{
}

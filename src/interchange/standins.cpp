// Stand-ins for the NIFF interchange services whose real code is not built
// yet. Each goes when its real definition lands.
#include "files.nif/niffio_parser.h"

// The NIFF import writes the parser's trace lines; until it exists there is
// no trace.
void niff_trace(int, const char *, ...)
{
}

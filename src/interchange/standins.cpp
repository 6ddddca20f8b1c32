// Stand-ins for the NIFF interchange services whose real code is not built
// yet. Each goes when its real definition lands.
#include "files.nif/niffio_parser.h"
#include "interchange/interchange_services.h"
#include "model/report_error.h"

// Until the PostScript importer exists, an import says so and makes no piece.
int16_t import_postscript_file()
{
    report_error(2, "This version of Vorn cannot import PostScript files.");
    return 0;
}

void scan_correct(Node)
{
    report_error(2, "\"Correct Measure\" is not available in this version of Vorn yet.");
}

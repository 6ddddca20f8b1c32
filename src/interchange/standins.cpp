// Stand-ins for the NIFF interchange services whose real code is not built
// yet. Each goes when its real definition lands.
#include "files.nif/niffio_parser.h"
#include "interchange/interchange_services.h"
#include "model/report_error.h"

void export_niff() { report_error(2, "Exporting NIFF files is not available in this version of Vorn yet."); }

// The NIFF library's messages and its fatal error function, as the program
// shows them.
#include "interchange/interchange_services.h"
#include "interchange/niff_export.h"

#include "files.nif/niffio_writer.h"
#include "files.nif/riffio.h"
#include "model/report_error.h"

#include <cstdio>

void niff_library_error(const char *module, const char *format, va_list args)
{
    static char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    report_error(4, "Error in %s:\r%s", module, message);
}

void install_niff_reports()
{
    RIFFIOInstallErrorHandler(niff_library_error);
}

// An alert the user continues from, not a fatal one: a writer or file
// preparation that fails must not end the program with other pieces
// unsaved. The caller gives up its import or export.
std::string *niff_error_capture = nullptr;

void niff_error(const char *message)
{
    if (niff_error_capture) {
        if (niff_error_capture->empty())
            *niff_error_capture = message;
        return;
    }
    report_error(2, "%s:ERROR:%s\n", "Vorn", message);
}

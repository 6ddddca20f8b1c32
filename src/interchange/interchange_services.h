#pragma once
// What the layers below NIFF interchange call of it: how the NIFF library's
// messages reach the user. The library reports through whatever error
// handler is installed; the program installs this one at start, so that a
// failed read or write shows an alert.
#include <cstdarg>

// The program's handler: "Error in <module>:" and the message, as an
// internal-check alert (level 4).
void niff_library_error(const char *module, const char *format, va_list args);
// Makes niff_library_error the library's error handler.
void install_niff_reports();

#pragma once
// What the layers below NIFF interchange call of it: how the NIFF library's
// messages reach the user. The library reports through whatever error
// handler is installed; the program installs this one at start, so that a
// failed read or write shows an alert.
#include <cstdarg>
#include <cstdint>

#include "model/node.h"

// The program's handler: "Error in <module>:" and the message, as an
// internal-check alert (level 4).
void niff_library_error(const char *module, const char *format, va_list args);
// Makes niff_library_error the library's error handler.
void install_niff_reports();

// The imports that make a new piece (the open piece's header defaults are
// set, no voices yet): from the file niff_file_spec names, and from the
// file postscript_file_spec names. 1 when the piece was built; 0 after the
// importer's own message.
int16_t import_niff();
int16_t import_postscript_file();

// File > Export NIFF: the piece as formatted in the current notation
// context, to a file the user chooses.
void export_niff();
// Page > Correct Measure: the note values of the measure that holds note
// made to agree across the voices.
void scan_correct(Node note);

#pragma once
// Loads the program's own fonts from the source tree, as the program loads
// them from the folder of its executable, once per test program.
#include <QString>

// The family names the two font files declare; empty when a file could not
// be loaded.
struct LoadedFonts {
    QString vosk;
    QString pirn;
};
const LoadedFonts &load_program_fonts();

#pragma once
// Model font codes and the platform font numbers they stand for. Documents
// and parameters store a small negative code for the faces the engraving
// depends on; the platform numbers are looked up once at start, after the
// program's own fonts are installed.
#include <cstdint>

#include "params/params_services.h"

enum : int16_t {
    VOSK_FONT = -1,
    PIRN_FONT = -2,
    SONATA_FONT = -3,
    GENEVA_FONT = -4,
    TIMES_FONT = -5,
    SYMBOL_FONT = -6,
};
static_assert(SYMBOL_FONT == LOWEST_FONT_CODE && TIMES_FONT == FONT_CODE_FOR_NO_FACE);

// The platform numbers of the faces (platform_fonts) are declared with the
// parameter services.

// Fills platform_fonts from the installed faces.
void look_up_platform_fonts();

// Model code to platform number: 0 or more unchanged, -1 to -6 the number of
// the face; any other code is reported and gives the Times number.
int16_t OrlanToMacFont(int16_t code);

// MacFontToOrlan is declared with the parameter services.

// The parameter holding an accidental's symbol: 1-5 give 25-29, the special
// accidentals 6-65 give 419-478, anything else 0.
int16_t accidental_param(int16_t code);

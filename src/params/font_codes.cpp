/*
 * Translates between the negative font codes and platform font numbers, and maps accidental codes
 * to parameter numbers. Both font directions share one ordered list read from platform_fonts, so
 * look_up_platform_fonts must run first; until then every face has the number 0.
 */
#include "params/font_codes.h"

#include "model/report_error.h"
#include "toolbox/fonts.h"

PlatformFonts platform_fonts = {};

void look_up_platform_fonts()
{
    platform_fonts.vosk = face_number("Vosk");
    platform_fonts.pirn = face_number("Pirn");
    platform_fonts.times = face_number("Times New Roman");
    platform_fonts.symbol = face_number("Symbol");
    platform_fonts.sonata = face_number("Sonata");
    platform_fonts.geneva = face_number("Geneva");
    platform_fonts.simplified = face_number("Simplified Music Notation");
}

// The faces in code order: index i holds code -(i + 1).
static int16_t code_face_number(int index)
{
    const int16_t numbers[] = {platform_fonts.vosk,   platform_fonts.pirn,  platform_fonts.sonata,
                               platform_fonts.geneva, platform_fonts.times, platform_fonts.symbol};
    return numbers[index];
}

int16_t OrlanToMacFont(int16_t code)
{
    if (code >= 0)
        return code;
    // SYMBOL_FONT is the lowest code, so -1 to -6 pass: -3 gives index 2, the sonata number.
    if (code >= SYMBOL_FONT)
        return code_face_number(-code - 1);
    report_error(4, "Orlan font %hd not recognized in OrlanToMacFont()!", code);
    return platform_fonts.times;
}

int16_t MacFontToOrlan(int16_t number)
{
    // The first match wins, so faces that share a number give the code nearest zero.
    for (int i = 0; i < 6; i++)
        if (code_face_number(i) == number)
            return static_cast<int16_t>(-(i + 1));
    return number;
}

int16_t accidental_param(int16_t code)
{
    if (code >= 1 && code <= 5)
        return static_cast<int16_t>(24 + code);
    if (code >= 6 && code <= 65)
        return static_cast<int16_t>(413 + code);
    return 0;
}

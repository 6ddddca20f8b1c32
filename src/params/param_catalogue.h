#pragma once
// The defaults of the parameter table as constant rows, one row per setter
// call in display order. A row may apply only under one glyph set or only
// with/without the simplified-notation font; such rows come in pairs of
// which exactly one runs. The rows live in param_catalogue_first.def and
// param_catalogue_second.def, which also name each parameter for
// param_numbers.h. The builders below keep the rows short and read like
// the setter calls they stand for; the number comes from the row's name
// column through numbered().
#include "params/param_table.h"

#include <cstddef>

enum ParamSetter : uint8_t {
    SET_HEADING,
    SET_INT,
    SET_INT_PAIR,
    SET_COORD,
    SET_COORD_PAIR,
    SET_LINEWIDTH,
    SET_LINEWIDTH_PAIR,
    SET_FLOAT,
    SET_FLOAT_PAIR,
    SET_CHAR,
    SET_CHAR4,
    SET_STRING,
};

// When a row runs.
enum ParamWhen : uint8_t {
    WHEN_ALWAYS,
    WHEN_STANDARD_GLYPHS, // default_music_font != 1
    WHEN_SONATA_GLYPHS,   // default_music_font == 1
    WHEN_SIMPLIFIED,      // the simplified-notation font is installed
    WHEN_NO_SIMPLIFIED,
};

// Whether the defined entry stays in the dialog's list.
enum ParamListing : uint8_t {
    LIST_ALWAYS,
    LIST_NEVER,
    LIST_WITH_SIMPLIFIED,
};

// Character records whose font is a platform font number found at start.
enum ParamFontFrom : uint8_t {
    FONT_AS_GIVEN,
    FONT_SYMBOL_PLATFORM,
    FONT_SIMPLIFIED_PLATFORM,
};

struct ParamDef {
    int16_t number;
    ParamSetter setter;
    ParamWhen when;
    ParamListing listing;
    ParamFontFrom font_from;
    uint8_t ref_size;      // 0: the setter's 50
    bool note_spacing;     // float default computed from the context's note spacing
    const char *description;
    int16_t v[2];          // int / coord / line width: normal, cue; string: font
    float f[2];
    ParamChar c[4];        // standard normal, standard cue, Sonata normal, Sonata cue
    const char *text;      // string default
};

extern const ParamDef param_catalogue_first[];  // ACCIDENTALS ... NOTE HEADS
extern const size_t param_catalogue_first_count;
extern const ParamDef param_catalogue_second[]; // NOTE FLAGS ... TIME SIGNATURES
extern const size_t param_catalogue_second_count;

// Runs the rows that apply to this build through the setters.
void param_define_rows(const ParamDef *rows, size_t count, const ParamTableInputs &inputs);

namespace param_rows {

// Font letters of the catalogue. M rows carry the simplified font's
// platform number, filled in at build time (simplified_font below).
constexpr int16_t V = -1, P = -2, S = -3, G = -4, T = -5, Y = -6, M = 0;

constexpr ParamChar C(int16_t font, int ch, int size, int x = 0, int y = 0, int style = 0)
{
    return ParamChar{font, 0, uint8_t(size), uint8_t(style), uint8_t(ch), int16_t(x), int16_t(y)};
}

constexpr ParamDef row(ParamSetter setter, const char *d)
{
    ParamDef r{};
    r.setter = setter;
    r.description = d;
    return r;
}

constexpr ParamDef numbered(int16_t n, ParamDef r)
{
    r.number = n;
    return r;
}

constexpr ParamDef ints(ParamSetter setter, int normal, int cue, const char *d)
{
    ParamDef r = row(setter, d);
    r.v[0] = int16_t(normal);
    r.v[1] = int16_t(cue);
    return r;
}

constexpr ParamDef heading(const char *d) { return row(SET_HEADING, d); }
constexpr ParamDef int1(int v, const char *d) { return ints(SET_INT, v, 0, d); }
constexpr ParamDef int_pair(int a, int b, const char *d) { return ints(SET_INT_PAIR, a, b, d); }
constexpr ParamDef coord(int v, const char *d) { return ints(SET_COORD, v, 0, d); }
constexpr ParamDef coord_pair(int a, int b, const char *d) { return ints(SET_COORD_PAIR, a, b, d); }
constexpr ParamDef linewidth(int v, const char *d) { return ints(SET_LINEWIDTH, v, 0, d); }
constexpr ParamDef linewidth_pair(int a, int b, const char *d) { return ints(SET_LINEWIDTH_PAIR, a, b, d); }

constexpr ParamDef float_pair(float a, float b, const char *d)
{
    ParamDef r = row(SET_FLOAT_PAIR, d);
    r.f[0] = a;
    r.f[1] = b;
    return r;
}

constexpr ParamDef float1(float v, const char *d)
{
    ParamDef r = float_pair(v, 0.0f, d);
    r.setter = SET_FLOAT;
    return r;
}

constexpr ParamDef float_note_spacing(const char *d)
{
    ParamDef r = row(SET_FLOAT, d);
    r.note_spacing = true;
    return r;
}

constexpr ParamDef char4(ParamChar a, ParamChar b, ParamChar sa, ParamChar sb, const char *d)
{
    ParamDef r = row(SET_CHAR4, d);
    r.c[0] = a;
    r.c[1] = b;
    r.c[2] = sa;
    r.c[3] = sb;
    return r;
}

// A pair whose Sonata glyphs are its standard ones.
constexpr ParamDef char_pair(ParamChar a, ParamChar b, const char *d) { return char4(a, b, a, b, d); }

constexpr ParamDef char2(ParamChar standard, ParamChar sonata, const char *d)
{
    ParamDef r = char4(standard, ParamChar{}, sonata, ParamChar{}, d);
    r.setter = SET_CHAR;
    return r;
}

constexpr ParamDef char1(ParamChar c, const char *d) { return char2(c, c, d); }

constexpr ParamDef string(const char *text, int16_t font, const char *d)
{
    ParamDef r = row(SET_STRING, d);
    r.v[0] = font;
    r.text = text;
    return r;
}

constexpr ParamDef when(ParamDef r, ParamWhen w) { r.when = w; return r; }
constexpr ParamDef standard_glyphs(ParamDef r) { return when(r, WHEN_STANDARD_GLYPHS); }
constexpr ParamDef sonata_glyphs(ParamDef r) { return when(r, WHEN_SONATA_GLYPHS); }
constexpr ParamDef with_simplified(ParamDef r) { return when(r, WHEN_SIMPLIFIED); }
constexpr ParamDef without_simplified(ParamDef r) { return when(r, WHEN_NO_SIMPLIFIED); }

constexpr ParamDef hidden(ParamDef r) { r.listing = LIST_NEVER; return r; }
constexpr ParamDef hidden_without_simplified(ParamDef r) { r.listing = LIST_WITH_SIMPLIFIED; return r; }
constexpr ParamDef symbol_font(ParamDef r) { r.font_from = FONT_SYMBOL_PLATFORM; return r; }
constexpr ParamDef simplified_font(ParamDef r) { r.font_from = FONT_SIMPLIFIED_PLATFORM; return r; }
constexpr ParamDef ref_size(ParamDef r, int size) { r.ref_size = uint8_t(size); return r; }

} // namespace param_rows

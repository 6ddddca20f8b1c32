#pragma once
// The engraving parameter table: every size, offset, line width, slope,
// spacing factor and glyph of the engraving, addressed by a fixed number
// 1..704. Each entry holds its type, its description, its defaults for
// normal and for cue/grace notes and the staff size its coordinates were
// measured at. The lookup at a node (PARAM change nodes, staff-size
// scaling) is built on top of this table.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "params/param_numbers.h"

constexpr int PARAM_COUNT = 705; // numbers 1..704; entry 0 is never used
constexpr int PARAM_MAX = 704;

enum ParamType : uint16_t {
    PARAM_UNDEFINED = 0,
    PARAM_HEADING = 1,
    PARAM_INT = 2,
    PARAM_INT_PAIR = 3,
    PARAM_COORD = 4,
    PARAM_COORD_PAIR = 5,
    PARAM_FLOAT = 6,
    PARAM_FLOAT_PAIR = 7,
    PARAM_CHAR = 8,
    PARAM_CHAR_PAIR = 9,
    PARAM_STRING = 10,
    PARAM_STRING_PAIR = 11,
    PARAM_RESERVED = 12,
};

// Only the pair types (the odd ones 3..11) have a separate cue record.
inline bool param_type_is_pair(unsigned type)
{
    return type >= 3 && type <= 11 && (type & 1);
}

// A character value, 10 bytes in this order: model font code (negative for
// the program's own faces, 0 or more a platform font number), character set,
// point size at the reference staff size, text-face bits (1 = bold),
// character code, and x / y offsets in 1/720 inch (y upward).
struct ParamChar {
    int16_t font;
    uint8_t charset;
    uint8_t size;
    uint8_t style;
    uint8_t ch;
    int16_t x;
    int16_t y;
};
static_assert(sizeof(ParamChar) == 10 && offsetof(ParamChar, ch) == 5 && offsetof(ParamChar, y) == 8);

// A string value: font code, then at most 7 characters and a NUL.
struct ParamString {
    int16_t font;
    char text[8];
};
static_assert(sizeof(ParamString) == 10);

// One 10-byte value record in the form of its parameter's type. The same
// layout sits inside PARAM change nodes, which are only 2-aligned, so the
// record holds no member that needs more; floats are read and written
// through param_float / param_put_float.
union ParamValue {
    int16_t i;
    ParamChar c;
    ParamString s;
    uint8_t bytes[10];
};
static_assert(sizeof(ParamValue) == 10 && alignof(ParamValue) == 2);

inline float param_float(const ParamValue &v)
{
    float f;
    std::memcpy(&f, v.bytes, sizeof f);
    return f;
}

inline void param_put_float(ParamValue &v, float f)
{
    std::memcpy(v.bytes, &f, sizeof f);
}

struct ParamEntry {
    uint16_t type;           // ParamType; 0 until defined
    const char *description; // constant text shown by the Parameters dialog
    uint8_t changed;         // 1 while PARAM change nodes for it may be in force
    uint8_t ref_size;        // staff size the coordinates and sizes were measured at
    ParamValue normal;
    ParamValue cue;          // pair types only
};

extern ParamEntry param_array[PARAM_COUNT];

// The Parameters dialog's list: headings each followed by their parameters.
extern int16_t param_display_order[PARAM_COUNT];
extern int16_t param_display_count;
extern int16_t param_heading_count;

// The minimum default line width the table was last built with; the page
// formatter rebuilds the table when the current context's value differs.
extern int32_t param_table_linewidth;

// What a build depends on outside the table. The two context values come
// from the current notation context's options record (filled by the
// notation-context service when it calls for a rebuild); the font numbers
// come from the font lookup done once at start, and default_music_font
// from the preferences (forced to 0 at start when Sonata is missing).
struct ParamTableInputs {
    int16_t min_linewidth = 0;      // options: "Minimum default line width"
    float note_spacing = 0.0f;      // options: note-spacing value
    int16_t default_music_font = 0; // preference "default_music_font"; 1 = Sonata glyphs
    int16_t symbol_font = 0;        // platform number of the Symbol font
    int16_t simplified_font = 0;    // platform number of "Simplified Music Notation", 0 if absent
};

// Rebuilds the whole table from its defaults. Runs at start, when a piece
// is opened, when a view is loaded or the context options change, and from
// the formatter when the minimum line width differs.
void param_table_init(const ParamTableInputs &inputs);
// The inputs as the current notation context and the preferences give them,
// and the rebuild from those.
ParamTableInputs current_param_table_inputs();
void refill_param_table();

// The second half of the definitions, the reserved numbers and the check
// that every number got a type; called at the end of param_table_init.
void param_init(const ParamTableInputs &inputs);

// Setters. Each stores type, values and description, clears the changed
// flag, sets the reference staff size to 50 (not the heading and string
// setters) and appends the number to the display order. The character
// setters receive both glyph sets and keep the one the build chose.
void param_heading(int16_t n, const char *description);
void param_set_int(int16_t n, int16_t value, const char *description);
void param_set_int_pair(int16_t n, int16_t normal, int16_t cue, const char *description);
void param_set_coord(int16_t n, int16_t value, const char *description);
void param_set_coord_pair(int16_t n, int16_t normal, int16_t cue, const char *description);
void param_set_linewidth(int16_t n, int16_t value, const char *description);
void param_set_linewidth_pair(int16_t n, int16_t normal, int16_t cue, const char *description);
void param_set_float(int16_t n, float value, const char *description);
void param_set_float_pair(int16_t n, float normal, float cue, const char *description);
void param_set_char(int16_t n, const ParamChar &standard, const ParamChar &sonata,
                    const char *description);
void param_set_char4(int16_t n, const ParamChar &normal, const ParamChar &cue,
                     const ParamChar &sonata_normal, const ParamChar &sonata_cue,
                     const char *description);
void param_set_string(int16_t n, const char *text, int16_t font, const char *description);

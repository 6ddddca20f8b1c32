#pragma once
// What the layers below the parameters (the model and the documents) call
// of them: the table's entries and their value records, the value in force
// at a node, the rebuild of the table, and the platform fonts behind the
// font codes that documents store. It is the only parameter header they
// include.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/node.h"
#include "params/param_numbers.h"

struct SDATA;

// --- the parameter table ---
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

// Rebuilds the table from the inputs the current notation context and the
// preferences give (param_table.h has the inputs and the build).
void refill_param_table();

// --- the value at a place of the piece (param_lookup.h has the rest) ---
// The value record in force (in the table or in a PARAM node); read it
// before the next lookup. `node` is a node of a voice list, a template or
// clipboard node, or NIL; `sdata` the staff being formatted, or null.
const ParamValue *xval(int16_t pindex, Node node, const SDATA *sdata);
// The float value of a float parameter at node.
inline float xval_float(int16_t pindex, Node node) { return param_float(*xval(pindex, node, nullptr)); }

// --- fonts (font_codes.h has the rest) ---
// Model codes -1 to -6 are the program's own faces (font_codes.h names
// them); a lower code names no face, and what reads one uses Times (-5).
constexpr int16_t LOWEST_FONT_CODE = -6;
constexpr int16_t FONT_CODE_FOR_NO_FACE = -5;
// Platform numbers of the faces, 0 for a face that is not installed.
struct PlatformFonts {
    int16_t vosk;
    int16_t pirn;
    int16_t sonata;
    int16_t geneva;
    int16_t times;
    int16_t symbol;
    int16_t simplified; // "Simplified Music Notation"
};
extern PlatformFonts platform_fonts;

// Platform number to model code: the first of Vosk, Pirn, Sonata, Geneva,
// Times and Symbol with that number gives -1 to -6; any other unchanged.
int16_t MacFontToOrlan(int16_t number);

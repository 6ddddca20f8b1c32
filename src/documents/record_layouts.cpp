/*
 * Describes the stored form of node records and other saved structures as strings of field sizes.
 * The node table is indexed directly by kind number, so an entry's place in it is its meaning, and
 * kind_layout guards that index. A PARAM record's value depends on its parameter's type, so
 * param_value_layout chooses a separate string for it. The remaining structures have one constant
 * string each. All of it is constant data with no order of calls, and a changed character would
 * change how existing files are read.
 */
#include "documents/record_layouts.h"

namespace {

// Shared by the kinds without a stored layout. never_stored looks only at the first character, so
// such an entry must be an empty string and not a null pointer.
constexpr const char *none = "";

} // namespace

// Written against the record bytes of each kind (byte 0 the kind, byte 1 the
// context); stored files depend on every character, so the strings are kept
// exactly as the format has always had them.
const char *const kind_layout_table[127] = {
    // 0..77 are not node kinds.
    none, none, none, none, none, none, none, none, none, none, none, none, none, none, none, none,
    none, none, none, none, none, none, none, none, none, none, none, none, none, none, none, none,
    none, none, none, none, none, none, none, none, none, none, none, none, none, none, none, none,
    none, none, none, none, none, none, none, none, none, none, none, none, none, none, none, none,
    none, none, none, none, none, none, none, none, none, none, none, none, none, none,
    "111",                                                                    // 78 BARSEP
    none,                                                                     // 79 NIFFT
    none,                                                                     // 80 COPY
    "11(11111111)",                                                           // 81 TSMOD
    "112",                                                                    // 82 NIFFX
    "1121111111111111111",                                                    // 83 FNAME
    none,                                                                     // 84 VOICES
    "114",                                                                    // 85 NOTEPTR
    none,                                                                     // 86 PLAY
    none,                                                                     // 87 ROD
    none,                                                                     // 88 SPRING
    none,                                                                     // 89 UNDO
    none,                                                                     // 90 MARK
    "112221",                                                                 // 91 COLOR
    none,                                                                     // 92 RNOTE
    "1(22112)221121121(143)11",                                               // 93 GE_CHAR
    "1(22112)1111111111111111111111",                                         // 94 GE_STRING
    "1(22112)22112222221(422)1(44)",                                          // 95 GE_LINE
    "1(22112)221122221(44)22(143)1",                                          // 96 GE_CURVE
    "112",                                                                    // 97 RMOVE
    "111111111111111111",                                                     // 98 SPACC
    "112",                                                                    // 99 AMOVE
    "1111111111111111111(17)111",                                             // 100 VINFO
    "111(11411)(1121111)(11132)(31121)(1112111)1(422)1(1111121)1(116)244",    // 101 NOTE
    "11111122",                                                               // 102 CLEF
    "1111111111111111111122",                                                 // 103 KEYSIG
    "1122221(17)",                                                            // 104 TIMESIG
    "1111111(11114)221122112",                                                // 105 BAR
    none,                                                                     // 106 FREE
    "11222111(2111111)(2111111)(111113)11111122",                             // 107 TPARAM
    "111111111111111111111111",                                               // 108 TEXT
    "112222(44)(71)2222(1111121)1(44)(17)",                                   // 109 LINE
    "1142(17)1+2",                                                            // 110 PARAM
    "1122",                                                                   // 111 TEMPO
    "11(1111121)(341)44221(221111)1122",                                      // 112 NTDATA
    "1122222222(1112111)12(332)(332)",                                        // 113 CDDATA
    "11441111221122",                                                         // 114 CDDATA2
    "11111(111122)411111111111(1111112)",                                     // 115 ENDSYST
    "1122221(2222)2(44)11",                                                   // 116 PRINT
    "112",                                                                    // 117 SMOVE
    none,                                                                     // 118 NA
    "1144444",                                                                // 119 BEAMING
    "1122221122222(17)",                                                      // 120 PDATA
    "112",                                                                    // 121 SPACE
    "111111111111114(116)1",                                                  // 122 MIDI
    "112",                                                                    // 123 CMOVE
    "112441",                                                                 // 124 ZONE
    none,                                                                     // 125 NTVIEW
    none,                                                                     // 126 PVIEW
};

const char *kind_layout(int kind)
{
    // The size is taken from the table itself, 127 entries, so kinds 0 to 126 are looked up.
    // Negative kinds and those from 127 up are answered like a kind without a layout, so callers
    // get a string they can read in either case.
    if (kind < 0 || kind >= int(sizeof kind_layout_table / sizeof kind_layout_table[0]))
        return none;
    return kind_layout_table[kind];
}

// A const array at namespace scope is private to its source file unless declared extern
// beforehand, so other files can use these only through declarations in record_layouts.h.
const char INT16_sizes[] = "2";
const char REAL32_sizes[] = "4";
// The fields add up to 10 bytes. The first is the two-byte font number that upgrade_node converts
// at byte 10 of a PARAM record, so the value ends at byte 20 of the 24.
const char CHAR_SPEC_sizes[] = "2111122";
// Also 10 bytes in all: one word followed by eight single bytes.
const char STR_SPEC_sizes[] = "211111111";

// Takes the type from the parameter's description, not its number. Neighbouring types share a
// layout, so a new type has to be added here before its values can be described.
const char *param_value_layout(int type)
{
    switch (type) {
    case 2: case 3: case 4: case 5:
        return INT16_sizes;
    case 6: case 7:
        return REAL32_sizes;
    // The same two types that char_parameter tests for; the two places must agree, or font numbers
    // would be converted in values of another form.
    case 8: case 9:
        return CHAR_SPEC_sizes;
    case 10: case 11:
        return STR_SPEC_sizes;
    default:
        // Unlike kind_layout, this answers an unknown type with null, so a caller has to test the
        // result before reading it as a string.
        return nullptr;
    }
}

// One long stands among the words, so its place in the string matters: moved by one, it would make
// the wrong bytes count as a single field.
const char options_struct_sizes[] = "222222242222222222222222222222222";
// 35 words, 42 longs, 48 words.
const char perform_struct_sizes[] =
    "22222222222222222222222222222222222"
    "444444444444444444444444444444444444444444"
    "222222222222222222222222222222222222222222222222";
// Bytes, words and longs are mixed here, so a field added to the structure needs its digit at the
// matching place, not just at the end.
const char print_struct_sizes[] = "222222222222222112222222222221111112221144211";
const char header_word_sizes[] = "2";
const char raw_bytes_sizes[] = "";

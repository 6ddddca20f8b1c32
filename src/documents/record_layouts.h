#pragma once
// Layout strings of every stored block: which bytes of a record are single
// bytes, 16-bit or 32-bit words, packed bit fields or a parameter value.
// The byte-order conversion walks these strings (see byte_order.h).
#include <cstdint>

// One string per node kind, indexed by the kind code (78..126). Kinds that are
// never written to a document have an empty string; codes outside the kind
// range give the empty string too.
extern const char *const kind_layout_table[127];
const char *kind_layout(int kind);

// Layouts of the 10-byte value of a PARAM node, chosen by parameter type.
extern const char INT16_sizes[];     // types 2..5
extern const char REAL32_sizes[];    // types 6, 7
extern const char CHAR_SPEC_sizes[]; // types 8, 9
extern const char STR_SPEC_sizes[];  // types 10, 11
// The value layout of a parameter type, or nullptr for a type without a value
// (headings, reserved numbers, unknown types).
const char *param_value_layout(int type);

// Header blocks.
extern const char options_struct_sizes[]; // 68 bytes
extern const char perform_struct_sizes[]; // 334 bytes
extern const char print_struct_sizes[];   // the first 82 bytes of a print record
extern const char header_word_sizes[];    // every other header block: one 16-bit word
extern const char raw_bytes_sizes[];      // context names: characters, unchanged

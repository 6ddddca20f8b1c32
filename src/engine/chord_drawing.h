#pragma once
// Pieces of the chord drawing that other passes share.
#include <cstdint>

#include "model/node.h"

// The fret of a note on tablature string 1..7: its MIDI key less the
// string's open pitch; 0 for a rest or (reported) another string.
int16_t tab_string_offset(Node note, int string);

#pragma once
// Pieces of the chord drawing that other passes share.
#include <cstdint>

#include "model/node.h"

// The fret of a note on tablature string 1..7: its MIDI key less the
// string's open pitch; 0 for a rest or (reported) another string.
int16_t tab_string_offset(Node note, int string);

// Draws the staff chord run first..last of a page staff and print layer
// unbeamed (flags where its notes have them).
void printcd(Node first, Node last, int16_t pstaff, int16_t layer);
// Draws a beam group from its first chord's run to its last chord's run.
void printbeam(Node first, Node last, int16_t pstaff, int16_t layer);

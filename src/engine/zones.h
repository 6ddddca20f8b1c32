#pragma once
// The user's horizontal adjustments of chords that justification reads: a
// ZONE pins a chord (or the bar line in front of it) at a fraction of the
// line width, a CMOVE moves a chord sideways after justification.
#include <cstdint>

#include "model/node.h"

// The ZONE (CMOVE) in front of the voice chords of note's staff chord, NIL
// when there is none.
Node find_zone(Node note);
Node find_cmove(Node note);
// The chord's sideways move, 0 without a CMOVE.
int16_t chord_move(Node note);
// Pins note's chord at page x on its system's line, with undo: the ZONEs
// at that time go from every staff and the new one goes into the voices of
// note's staff. A system without width gets none (an internal report).
void make_zone(Node note, int16_t x);

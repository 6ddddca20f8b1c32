#pragma once
// Sizes of symbols and the ends of a staff's line, each read from the
// parameter that holds it at the place (so scaled to the place's staff):
// widths of heads, rests and accidentals, how far a rest reaches above and
// below its y, offsets of slur ends, tremolo marks and tuplet numbers, the
// room after a key signature, and the left and right x of a system. All in
// page units, y upward.
#include <cstdint>

#include "model/node.h"

struct SDATA;

// Stem side codes as slurs and tuplets name them: 2 above (up-stem side).
constexpr int SIDE_ABOVE = 2;

// x offset of a slur end at the stem or at the head, above or below.
int16_t slur_end_xoffset(Node note, bool at_stem, int side);
// How far a rest reaches below and above its y, and its width, in the mode
// it is shown in (printed, or the screen mode when on_screen is set).
// A NIL rest descends as a quarter rest; a NIL rest has no ascent (reported).
int16_t rest_descend_size(Node rest, bool on_screen);
int16_t rest_ascend_size(Node rest, bool on_screen);
int16_t rest_width(Node rest, bool on_screen);
// The parameters of a rest's descent and ascent by duration code; 0 for a
// code with no glyph (9 "none" and above).
int16_t rest_descent_param(int duration);
int16_t rest_ascent_param(int duration);
// y where a slur clears the note's staff chord on a side, less amount.
int16_t slur_end_y(Node note, int side, int16_t amount);
// x where a staff's line begins and ends on the page.
int16_t system_left_x(int16_t staff);
int16_t system_right_x(int16_t staff);
// Width of an accidental: the sum of a special-accidental node's codes
// when one is given, else the code's own width (a special code measured
// in its own font).
int16_t accidental_width(Node note, const SDATA *staff, int code, Node spacc);
// Note-head width; widest picks the wide whole-note head.
int16_t hdw(Node note, bool widest);
// y offset of a tremolo mark from the stem end or the beam.
int16_t tremolo_yoffset(Node note, bool beamed);
// Room after a key signature; none after one without accidentals.
int16_t keysig_space_after(Node keysig, const SDATA *staff);
// x offset of a tuplet number at the stem end (by side) or at the head.
int16_t tuplet_number_xoffset(Node note, int side, bool at_stem);

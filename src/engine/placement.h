#pragma once
// Chord placement: the spacing pass puts every staff chord at its current x
// (curxloc) with placecd, which sets each head's x and y offsets, the
// accidentals' offsets and the rests' y, and gives back the chord's left
// edge. The user's sideways adjustments it reads (AMOVE, RMOVE, chords of
// other layers) are read the same way by the justification and drawing.
#include <cstdint>

#include "model/node.h"

struct SDATA;

// Places the staff chord that starts at first on staff and layer at curxloc;
// returns the x of its left edge.
int16_t placecd(Node first, int16_t staff, int16_t layer);
// Heads and stem offsets of one stem group first..last with its heads at x;
// 1 when a head went to the other side of the stem.
int16_t place_noteheads(Node first, Node last, int16_t x, int16_t staff);
// Accidental offsets of the chord first..last; touching, down_cluster and
// off tell how placecd moved its stem groups. Returns the accidentals' left
// edge (curxloc when there are none).
int16_t place_accidentals(Node first, Node last, int16_t staff, int16_t layer, bool touching, bool down_cluster,
                          int16_t off);
// y of the rests of the chord first..last.
void place_rests(Node first, Node last, int16_t staff);
// A rest's y moved for its shape, its staff and the user's RMOVE.
void rest_y_adjust(Node rest, int16_t staff);

// The x adjustment of the AMOVE in front of note, 0 without one.
int16_t amove_value(Node note);
// The RMOVE in front of note in staff spaces, times the staff's line
// distance when a staff is given; 0 without one.
int16_t rmove_value(Node note, const SDATA *staff);
// How far a chord is pushed right because it collides with chords of the
// same column in layers 0..layers-1 of staff p.
int16_t layer_move(Node note, int16_t p, int16_t layers);

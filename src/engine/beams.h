#pragma once
// Beams that run over a system break: per voice and stem direction an open
// bit on the ENDSYST that ends the voice's system, read back from the
// ENDSYST that starts the next one.
#include <cstdint>

#include "model/node.h"

// Clears both bits at the end of the current system of every voice that
// takes part in the context.
void sysbeam_clear();
void sysbeam_set(int voice, int direction, int value);
// The bit left by the previous system (at the start of the current one).
int16_t sysbeam_get(int voice, int direction);

// Whether a chord's beam runs past the system's end (over; its voice's open
// bit is then set) or comes open from the previous system (open).
void beam_over_system_check(Node first, Node last, int16_t *open, int16_t *over);

// The outer x of a note's head group on the left and on the right, with
// gap g from a bare head or o from its accidental, parentheses or dots.
int16_t note_left_x(Node n, int16_t g, int16_t o);
int16_t note_right_x(Node n, int16_t g, int16_t o);
// How far the strokes of a two-note tremolo stay from the stem of a note
// shown as value (side 1 where the strokes start, 0 where they end).
int16_t trem_beam_clip_compute(Node n, int value, int dots, int side);

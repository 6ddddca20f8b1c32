#pragma once
// Horizontal spacing of a system: the spacing curve (duration to width),
// the spacing pass that places the columns at a packed and an ideal x, and
// the beam buffer the system drawing fills chord by chord.
#include <cstdint>

#include "model/node.h"

// The context's linear spacing option: notes spaced in proportion to their
// durations (a whole note 256 page units) instead of along the curve.
bool linear_spacing();

// The running x of the spacing pass: packed (curxloc, with the format
// globals) and ideal. Both are 32-bit inside the passes; fields take them
// saturated.
extern int32_t ideal_curxloc;

// A staff chord's ideal x (of its CDDATA2). A long system's ideal width
// passes 16 bits, so the field's low word is joined by a high byte; the
// value saturates at 24 bits.
int32_t chord_ideal_x(Node cd2);
void set_chord_ideal_x(Node cd2, int32_t x);

// --- the spacing curve ---
// Builds the curve from parameters 221 (effect of duration) and 220 (eighth
// note width) at note; unchanged values keep the cached widths.
void spacing_init(Node note);
// The same from the values themselves; s outside [0, 0.99] is clamped.
void spacing_curve_init(double s, int16_t eighth_width);
// The width the curve gives a duration in ticks.
int16_t deltax(int32_t duration);
// The curve's cache, for tests: entry i's duration, and the entry written last.
int32_t spacing_cache_duration(int i);
int16_t spacing_cache_index();

// --- the pass ---
int16_t spacing();
void relocate_sysinit(int16_t x);
int16_t get_reloc_startx();

// --- the beam buffer ---
void clear_beam_buffer();
// A run of a chord's notes (first..last) that share a stem direction.
void beam_buffer_endchord(Node first, Node last, int16_t pstaff, int16_t layer);
void fix_beam_buffer();
void check_beams_terminated();

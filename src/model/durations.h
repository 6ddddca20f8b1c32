#pragma once
// Durations and time positions in ticks (a whole note is 65,536 ticks).
#include <cstdint>

#include "model/node.h"

constexpr int32_t WHOLE_NOTE_TICKS = 65536;
// Two time positions are the same when they differ by at most this.
constexpr int32_t TIME_TOLERANCE = 50;

// plain_rests 0: whole- and multi-measure rests last their measures.
int32_t durashn(Node note, int plain_rests);
double exact_durashn(Node note);
// What durashn rounded away, as a fraction.
void duration_fraction(Node note, int64_t *numerator, int64_t *denominator);
// Steps over the voice chord starting at node: time += its shortest
// duration, with the rounding remainders kept in num/den so that tuplets
// add up exactly. Returns the chord's last note.
Node advance_chord_time(Node node, int32_t *time, int64_t *num, int64_t *den, int32_t *shortest);
int16_t count_if_multiple(int32_t a, int32_t b);
// Whether the note starts (place 'S') or ends ('T') on a beat for the
// primary beam ('-'), a secondary beam ('.') or a slash ('/').
int16_t beatbound(Node note, int32_t beat, int beamtype, int place);

// Floor division and modulo, for positions and steps that may be negative.
inline int64_t floor_div(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
inline int64_t floor_mod(int64_t a, int64_t b) { return a - floor_div(a, b) * b; }

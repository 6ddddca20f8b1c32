#pragma once
// Rests that fill a gap of time, in the tuplets in use around it, and the
// insertion point moved on after an entry.
#include <cstdint>

#include "model/node.h"

// The rhythm a rest may take: note value (xlgval), tuplet count (xtupl)
// and tuplet base (xintimeof).
struct RestRhythm {
    int16_t value, count, base;
};
constexpr int16_t MAX_REST_RHYTHMS = 10;

// Appends the rhythm unless one of the same tuplet is there or the list is
// full.
void add_tuplet_spec(int16_t value, int16_t count, int16_t base, RestRhythm *rhythms, int16_t *n);
// Rests for gap ticks, starting at time t in the bar, linked after *tail
// (which moves on to the last rest) outside any voice; 0 when no rest
// fits (reported at most once every two seconds). 50 ticks or less are
// left unfilled.
int16_t make_rest(int32_t gap, int32_t t, Node *tail, const RestRhythm *rhythms, int16_t n);

// The first note after node becomes the insertion point; at the end of the
// page (to_end: of the piece) node itself does.
void advance_insertion_point(Node node, int16_t to_end);

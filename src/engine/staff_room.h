#pragma once
// What the two passes that keep staves apart share: the room before
// spacing, from the usual lengths of stems and beams, and the room once
// drawn, from the ink the chords reach.
#include <array>
#include <cstdint>

#include "model/layout_records.h"

// What each staff's music reaches below its middle line, kept from system
// to system of the page so that the next system keeps clear of the one
// above.
extern std::array<int32_t, MAX_STAVES> staff_reach_below;

// How far staff k, whose music reaches reach_above over its middle line,
// must move down to keep a staff space clear of the staff above it (0 for
// the page's first staff and for staves laid on one another), as far as
// the page's foot allows.
int32_t staff_room_needed(int16_t k, int32_t reach_above);

#pragma once
// The accidentals shown after notes are added, changed or removed.
#include <cstdint>

#include "model/node.h"

// op 102 after the notes first..last were added or changed, 103 before
// they are removed, 104 to recompute the range only.
void adjust_accidental_plotting(int16_t op, Node first, Node last, int16_t keep_shown);

#pragma once
// The voices of the open piece: the head of each voice list and the node at
// which the page being shown starts in it.
#include <cstdint>

#include "model/node.h"

constexpr int MAX_VOICES = 64;

extern Node piece_start[MAX_VOICES]; // the voice's first ENDSYST (xstartpiece)
extern Node page_start[MAX_VOICES];  // the ENDSYST that starts the shown page
// Number of voices of the current piece; 0 when none is in memory. The
// document header and piece lifecycle code set it.
extern int16_t voice_count;

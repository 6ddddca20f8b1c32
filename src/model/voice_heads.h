#pragma once
// Heads of the voices of the piece in the current view: the ENDSYST that
// starts each voice and the ENDSYST after which the shown page begins.
// Navigation owns them; the formatter keeps page_start current.
#include "model/node.h"

constexpr int MAX_VOICES = 64;

extern Node piece_start[MAX_VOICES];
extern Node page_start[MAX_VOICES];

#pragma once
// Forcing a note on a tablature staff onto another string (direction +1
// a higher string, -1 a lower one, 0 back to the default).
#include <cstdint>

#include "midi/midi_services.h"
#include "model/node.h"

// Moves it, with undo, asking for a reformat; 1 when it moved.
int16_t move_to_tab_string(Node note, int16_t direction);

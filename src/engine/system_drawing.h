#pragma once
// Pieces of the system drawing that other passes share.
#include <cstdint>

// The keyboard at the start of a piano-tablature staff, as graphic lines.
void draw_piano_tab_keys(int16_t x, int16_t staff);

#pragma once
// The insertion point, the selected voice and the editing mode of the music
// window. What the lower layers use of them is declared with the editing
// services.
#include <cstdint>

#include "editing/editing_services.h"
#include "model/node.h"

extern int16_t flash_state; // 1 shown normally, 0 flashed

// Half the horizontal plus half the vertical distance.
int16_t approx_distance(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

#pragma once
// The cursor shown over the program's windows.
#include <cstdint>

enum : int16_t { ARROW_CURSOR = -10, WATCH_CURSOR = 4, FORMAT_CURSOR = 17380 };
// Sets the cursor by identity: -10 arrow, 1 text, 4 watch, 17380 formatting.
void set_cursor(int16_t identity);

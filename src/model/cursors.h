#pragma once
// The cursor by a few fixed identities.
#include <cstdint>

enum : int16_t { ARROW_CURSOR = -10, TEXT_CURSOR = 1, WATCH_CURSOR = 4, FORMAT_CURSOR = 17380 };

// The identity last set, and the one save_cursor put aside (the arrow at start).
extern int16_t current_cursor;
extern int16_t saved_cursor;

// -10 the arrow; 1 text, 4 watch and 17380 (formatting) each loaded once;
// any other identity changes nothing on screen. Always recorded.
void set_cursor(int16_t identity);
// saved_cursor takes current_cursor, which becomes 0.
void save_cursor();
void restore_cursor();

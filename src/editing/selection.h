#pragma once
// The insertion point, the selected voice and the editing mode of the music
// window, as the model and the engine use them.
#include <cstdint>

#include "model/neighbour_services.h" // the editing modes, flash_tick
#include "model/node.h"
// MODE, group_selected, insertion_point and selected_voice (NO_VOICE when
// none) are the view's.
#include "model/view_state.h"

// The only way MODE changes: ends a range selection first.
void change_MODE(int16_t mode);
void set_selected_voice(int16_t voice);
// Puts the insertion point at a measure (-1: the start of the page).
void goto_measure(int16_t measure);
// Hands every selected note to the callback (the insertion point when no
// range is selected).
void for_each_selected(int16_t (*callback)(Node));

// Blinking of the insertion point.
void start_flashing(Node note);
void stop_flashing(Node note);
extern Node flashing_node; // NIL when nothing blinks
extern int16_t flash_state; // 1 shown normally, 0 flashed

// Selects the visible note nearest to a point of the page (screen: window
// coordinates; all_voices: not only the selected voice).
void select_nearest_note(int32_t x, int32_t y, int16_t screen, int16_t all_voices);
// Half the horizontal plus half the vertical distance.
int16_t approx_distance(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

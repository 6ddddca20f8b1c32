#pragma once
// The insertion point, the selected voice and the editing mode of the music
// window. What the lower layers use of them is declared with the editing
// services.
#include <cstdint>

#include "editing/editing_services.h"
#include "model/node.h"

extern int16_t flash_state; // 1 shown normally, 0 flashed

// The selected voice's playback values for the piano window and MIDI
// input; 0, 0 and 16 with no voice selected.
extern int8_t current_voice_synth;
extern int8_t current_voice_monochans;
extern uint8_t current_voice_channel;

// The first note on the shown page of the first voice that has one,
// trying voices from `voice` (taken modulo the voice count; voice 0 when it
// is NO_VOICE) in steps of `step` with wrap-around. The voice found becomes
// the selected one; with none, no voice is selected and the result is NIL.
Node first_note_of_voices(int16_t voice, int16_t step, int16_t placed_only);

// Draws, by inversion, the flash look of a note or the note-entry frame.
void draw_flash(Node note);

// Half the horizontal plus half the vertical distance.
int16_t approx_distance(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

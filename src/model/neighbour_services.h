#pragma once
// What the interrupt poll uses of the editing, annotation and playback code.
// Those libraries define these; until they do, the weak stand-ins in
// neighbour_standins.cpp answer "nothing to do".
#include <cstdint>

#include "model/node.h"

enum : int16_t { MUSIC_MODE = 0, TEXT_MODE = 1, LINE_MODE = 2, CURVE_MODE = 3 };

void text_idle();                       // idle step of the text editor (annotations)
void flash_tick();                      // blink step of the insertion point (editing)
void play_music(int16_t a, int16_t b);  // one step of the playback engine (playback)

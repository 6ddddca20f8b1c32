// Weak stand-ins: the editing, annotation and playback libraries' own
// definitions replace these as soon as they exist.
#include "model/neighbour_services.h"

__attribute__((weak)) int16_t MODE = MUSIC_MODE;
__attribute__((weak)) int16_t group_selected = 0;
__attribute__((weak)) Node insertion_point = NIL;

__attribute__((weak)) void text_idle() {}
__attribute__((weak)) void flash_tick() {}
__attribute__((weak)) void play_music(int16_t, int16_t) {}

// Weak stand-ins: the annotation and playback libraries' own definitions
// replace these as soon as they exist. (MODE, group_selected,
// insertion_point and flash_tick live in the editing library.)
#include "model/neighbour_services.h"

__attribute__((weak)) void text_idle() {}
__attribute__((weak)) void play_music(int16_t, int16_t) {}

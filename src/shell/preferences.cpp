// The preferences' values; reading and writing them is in shell/standins.cpp
// until the settings-file code for them is built.
#include "shell/preferences.h"
#include "shell/shell_services.h"

// The Ctrl-letter keys start as the program's defaults (menu, item; 'A'
// first, Q not bound); the menus show each bound letter beside its item.
CtrlLetterBinding pref_ctrl_letters[26] = {
    {5, 10}, {9, 5}, {3, 5}, {5, 14}, {5, 9}, {9, 1}, {5, 4},  {10, 1}, {5, 13}, {3, 17}, {9, 2}, {5, 7}, {5, 8},
    {6, 5},  {2, 2}, {2, 15}, {0, 0}, {6, 4}, {2, 7}, {9, 3}, {5, 11}, {3, 6}, {2, 5}, {3, 4}, {9, 9}, {3, 1},
};
int16_t pref_use_sonata = 0;
int16_t pref_midi_route = 1;
uint8_t preference_playback_bytes[96] = {};

// The preferences' values; reading and writing them is in shell/standins.cpp
// until the settings-file code for them is built.
#include "shell/preferences.h"
#include "shell/shell_services.h"

CtrlLetterBinding pref_ctrl_letters[26] = {};
int16_t pref_use_sonata = 0;
int16_t pref_midi_route = 1;
uint8_t preference_playback_bytes[96] = {};

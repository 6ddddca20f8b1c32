#pragma once
// The preferences, kept in the settings file. The values the lower layers
// read (pref_use_sonata, preference_playback_bytes) are declared with the
// shell services.
#include <cstdint>

void init_prefs();
void write_prefs();

struct CtrlLetterBinding {
    int16_t menu, item; // either 0: the letter is not bound
};
extern CtrlLetterBinding pref_ctrl_letters[26]; // 'A' first
extern int16_t pref_midi_route;                 // 2 driver 2, 1 MIDI services, 0 third device

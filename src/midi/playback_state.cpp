// The playback library's globals that the rest of the program reads: the
// piano window and the recording flag.
#include "midi/midi_services.h"

WindowPtr PianoWindow = nullptr;
int16_t recording_running = 0;

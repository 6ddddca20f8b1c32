// The playback library's globals that the rest of the program reads: the
// waiting MIDI events, the piano window and the recording flag.
#include "midi/midi_services.h"

Node future_event_list = NIL;
WindowPtr PianoWindow = nullptr;
int16_t recording_running = 0;

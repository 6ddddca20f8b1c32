// The MIDI device menus list the toolbox's devices as they name themselves.
#include "shell/menu_bar.h"
#include "toolbox/midi.h"

std::vector<std::string> midi_input_device_names() { return MIDIInputDeviceNames(); }
std::vector<std::string> midi_output_device_names() { return MIDIOutputDeviceNames(); }

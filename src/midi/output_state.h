#pragma once
// The output state behind the sending operations; every use holds the
// output lock.
#include <cstdint>
#include <initializer_list>

#include "midi/midi_output.h"

MidiOutputState &output_state(bool to_file);
// Sends the bytes as one packet; false when it was lost.
bool send_bytes(std::initializer_list<uint8_t> bytes, uint32_t time, bool to_file);
void mark_sounding(MidiOutputState &state, int key, int channel, bool on);

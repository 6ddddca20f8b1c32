#pragma once
// MIDI Manager records.
#include <cstdint>

// One MIDI message with its time; len is 6 + the number of data bytes, 0 empty.
struct MIDIPacket {
    uint8_t flags;
    uint8_t len;
    uint32_t tStamp;  // milliseconds
    uint8_t data[249];
};

#pragma once
// What the file pass hands the MIDI-file writer, in the order it came: each
// packet as "tick: bytes" in hexadecimal, and each tempo, time-signature and
// text event as a line of its own.
#include <string>
#include <vector>

// Read afresh from the writer at each call.
std::vector<std::string> &file_events();

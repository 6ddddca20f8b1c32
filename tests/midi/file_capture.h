#pragma once
// What the file pass hands the MIDI-file writer, captured in place of the
// writer: each packet as "tick: bytes" in hexadecimal, and each tempo,
// time-signature and text event as a line of its own.
#include <string>
#include <vector>

std::vector<std::string> &file_events();

#pragma once
// The Standard MIDI File reader as Import MIDI uses it: the header of the
// open file, the track search and the events of one track, each event left
// in the toolbox's MIDI input packet with its time in file ticks.
#include <cstdint>

struct MidiFileHeader {
    uint32_t length = 0;
    uint16_t format = 0;
    uint16_t tracks = 0;
    uint16_t division = 0;  // ticks per quarter note
};
// The header of the file being imported.
MidiFileHeader midi_file_header();
void set_midi_bytes_left(int32_t n);
// The length of track n (from 0), positioned at its data; 0 when not found.
uint32_t find_midi_track(int16_t n);
// The next channel message of the track into the input packet; false at
// the end of the track. reset starts the running time at 0.
bool read_midi_event(bool reset);
// The click of the file's time signature in thirty-second notes (8: a quarter).
int32_t midi_file_click_length();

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
// The tracks the Import MIDI dialog offers: from 1 in a format-1 file (its
// first track is the tempo map), else from 0, up to the last track, but no
// higher than a track number the settings can hold.
int16_t lowest_import_track(const MidiFileHeader &h);
int16_t highest_import_track(const MidiFileHeader &h);

// Reading starts on an open file (a toolbox reference) at offset 0 with the
// whole file as budget; closing forgets it. Both may be called again.
void open_midi_reader(int32_t file);
void close_midi_reader();
// Reads and checks the header: a file that is no MIDI file, or that no
// track of could be imported, is refused with a message and gives false.
bool read_midi_header();

void set_midi_bytes_left(int32_t n);
// One byte of the budget; false when the budget is used up, the end flag
// is set or the read failed.
bool read_midi_byte(uint8_t *b);
// n big-endian bytes (1..4), or a variable-length quantity for n = -1;
// 0xFFFFFFFF when nothing more could be read.
uint32_t read_midi_value(int16_t n);
constexpr uint32_t MIDI_READ_FAILED = 0xFFFFFFFF;
// The length of track n (from 0), positioned at its data; 0 when not found.
uint32_t find_midi_track(int16_t n);
// The next channel message of the track into the input packet; false at
// the end of the track. reset starts the running time at 0.
bool read_midi_event(bool reset);
// The click of the file's time signature in thirty-second notes (8: a quarter).
int32_t midi_file_click_length();

#pragma once
// The track writer of Standard MIDI File export. The file pass hands over
// its events as it walks; bends and glissandi produce events at later ticks
// at once, so the events are kept until the pass ends and then written in
// tick order (events at one tick in the order they came).
#include <cstdint>
#include <string>
#include <vector>

enum : uint8_t { FILE_PACKET = 0, FILE_TEMPO = 1, FILE_TIME_SIGNATURE = 2, FILE_TEXT = 3 };

struct MidiFileEvent {
    uint32_t tick;
    uint8_t kind;
    uint8_t text_type;  // FILE_TEXT: 1 text, 5 lyric, 6 marker
    uint32_t at, count; // its bytes in midi_file_event_bytes()
    double rate;        // FILE_TEMPO: ticks per ms
};

// What the file pass handed over since the writer was last reset, in the
// order it came. A time signature's bytes are its numerator and denominator
// as two 16-bit words; a text's the characters written.
const std::vector<MidiFileEvent> &midi_file_events();
const uint8_t *midi_file_event_bytes(const MidiFileEvent &event);

// n big-endian bytes of v (1..4), or a variable-length quantity for n = -1,
// appended to out; false for any other n.
bool write_midi_value(std::vector<uint8_t> &out, uint32_t v, int16_t n);
// A tempo at tick 0, ahead of everything else, unless the piece begins
// with a tempo mark of its own: readers assume 120 quarters a minute, so a
// piece without one would play faster elsewhere than here.
void write_midi_start_tempo(double rate);
// The track's bytes: every event handed over, stable-sorted by tick, then
// the end of track one tick after the last event.
std::vector<uint8_t> midi_track_bytes();

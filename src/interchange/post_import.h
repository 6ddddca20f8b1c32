#pragma once
// The passes that tidy an imported piece: voices split into their rhythmic
// layers, the holes a voice's time line has against the file's event times
// filled with rests, and measures whose note values do not add up
// corrected against the positions the file gave the notes.
#include <cstdint>

#include "model/node.h"

// Keeps one layer of the voice whose nodes start at first: mode 1 the
// stem-down notes, mode 2 the stem-up ones (notes of either direction stay
// in mode 2 and go in mode 1), mode 0 the notes whose NIFF id is id.
void keep_voice_layer(Node first, int16_t mode, int16_t id);
// Two voices made from one (heads a and b): each is shown on the staff only
// in the measures where it holds notes, and rests lose their beams to the
// voice that is shown.
void start_end_split_voices(Node a, Node b);
// The file's time of the first note of the piece, ticks; 1,000,000,000 when
// no voice has a note.
int32_t find_NIFF_pickup_time();
// Rests fill the places where a voice's notes start earlier than the file's
// event times (more than 50 ticks).
void fill_NIFF_time_gaps(Node first, int32_t pickup);

// The measure of note: its length from the time signature in force (0 when
// none), and system_nodes / time_nodes set for its system and the time of
// its start. *aligned is set when every voice has a node within 50 ticks of
// that time.
int32_t measure_check(Node note, bool *aligned);
// On for a pass over the whole piece that changes no system: measure_check
// then finds the systems of every voice without counting them. Off again
// before anything else changes the piece.
void cache_systems(bool on);

// Corrects every measure of the piece, once per note of the first voice in
// it; the measures that could not be corrected are told once at the end.
void correct_piece_measures();

// Writes the counts of the measure corrections since the last call to the
// trace, with the running totals, and starts the counts again.
void scan_correct_stats(const char *piece_name);

// The measures that could not be corrected in one pass over a piece are
// told once, with their count, instead of one alert each.
void begin_correction_report();
void end_correction_report();

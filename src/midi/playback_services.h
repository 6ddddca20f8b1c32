#pragma once
// What the notation model, the engine and the toolbox call of the playback
// code. playback_standins.cpp gives the least of it that those callers rely
// on; the playback library proper replaces the weak definitions.
#include <cstdint>

#include "model/node.h"

// The PLAY nodes waiting to be sent; NIL when nothing plays.
extern Node future_event_list;

// The classes of annotations and the reading of parameter annotations are
// in midi/param_anno.h.
// Rewrites the texts of the PARAM and MIDI annotations belonging to a note.
void format_param_anno(Node note);
void format_midi_anno(Node note);
// Default playback data of the notes from first to last.
void set_default_performance(Node first, Node last, int16_t set_pitch, int16_t set_volume, int16_t mode,
                             int16_t unused);
// The MIDI key nearest to a pitch word (semitone * 256 + fraction 0..199).
inline int nearest_semitone(int16_t pitch) { return (pitch + 156) >> 8; }
// Takes a waiting MIDI input message; nonzero when a note was entered.
int16_t process_midi_input(int16_t enter);

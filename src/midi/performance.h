#pragma once
// Default performance data of notes: each chord's time to the next chord,
// the played length of each note and the time grace notes take from their
// main note. set_default_performance and set_playback_duration are declared with
// the other services in midi_services.h.
#include <cstdint>

#include "midi/midi_services.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/node.h"
#include "model/searches.h"

// The NOTE nodes next to n in its voice (NIL at either end), and whether a
// node is a grace note.
inline Node note_after(Node n)
{
    for (n = next(n); n && !is_note(n); n = next(n)) {}
    return n;
}
inline Node note_before(Node n)
{
    for (n = back(n); n && !is_note(n); n = back(n)) {}
    return n;
}
inline bool is_grace(Node n) { return is_note(n) && xgrace(n); }

enum : int16_t {
    PERF_REDISTRIBUTE = 41, // keep the present total of the range
    PERF_NOTATED = 42,      // notated durations
    PERF_FIT_SPAN = 43,     // fit the range to a given span
    PERF_PITCH_VOLUME = 44, // pitches and volumes only
};

// Each chord's last note gets its notated duration, the others 0; a total
// above 0 rescales them to add up to it (unless the notated sum is 0). Then
// grace notes in the range take their time.
void set_default_ttn(Node first, Node last, int32_t total);

// The main note of the grace group starting at grace: the chord end it
// takes its time from. NIL at the end of the piece.
Node next_main_note(Node grace);
// Gives the grace group starting at grace its time from its main note
// (apply 1), or hands the time back (apply 0), recording the main chord's
// notes for undo.
void change_grace_time(Node grace, int16_t apply);

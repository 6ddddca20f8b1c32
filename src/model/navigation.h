#pragma once
// Finding, in every voice, the node at the same system or the same time,
// counting systems, page and piece boundaries, and a node's time from the
// previous bar line, system start or voice start. Time comparisons accept
// TIME_TOLERANCE ticks.
#include <cstdint>

#include "model/node.h"
#include "model/view_state.h"

// Per-voice results of nodes_at_system and nodes_at_time; NIL for a voice
// that takes no part in the current context.
extern Node system_nodes[MAX_VOICES];
extern Node time_nodes[MAX_VOICES];

// Per voice, the ENDSYST ending system n counted from the voice's start (or
// from its page_start with from_page); 1 when every one ends a page.
int16_t nodes_at_system(int16_t n, int16_t from_page);
// Per voice, the node at time t after its system_nodes entry; 1 when some
// voice has none within the tolerance (keep: give the nearest one anyway).
int16_t nodes_at_time(int32_t t, int16_t keep, int16_t page_limit);

// ENDSYST nodes before node back to the voice start (or the page start).
int16_t system_number(Node node, int16_t from_page);
int16_t first_note_of_voice_on_page(Node node);
int16_t last_note_of_voice_on_page(Node node);
int16_t last_system_of_page(Node node);
int16_t first_system_of_page(Node node);
int16_t last_system_of_piece(Node node);

// Ticks from the stop point (BAR: the previous bar line or system start,
// ENDSYST: the system start, 0: the voice start) to node's chord.
int32_t find_time(Node node, int stop);
int32_t find_time_in_bar(Node node);
int32_t find_time_in_system(Node node);
int32_t find_time_in_piece(Node node);
// Ticks of the chords from note's chord up to the next BAR or ENDSYST.
int32_t find_meas_time_left(Node note);

// find_time walks back, so asking it for every note of a voice costs the
// square of the voice's length. A caller that wants every note's time walks
// the voice forward once instead:
//
//   NoteTimeWalk w;
//   note_time_walk_start(&w, piece_start[v], 0);
//   for (Node n; (n = note_time_walk_next(&w));) use(n, w.time);
//
// Each NOTE is handed over with the time find_time (note, stop) gives it.
struct NoteTimeWalk {
    Node cursor;       // next node to look at
    Node chord_end;    // last note of the chord being handed over
    int stop;          // as find_time's
    int32_t time;      // time of the note last handed over
    int32_t next_time; // time of the chord after chord_end
    int64_t num, den;  // rounding remainder carried between chords
};
void note_time_walk_start(NoteTimeWalk *walk, Node from, int stop);
Node note_time_walk_next(NoteTimeWalk *walk);

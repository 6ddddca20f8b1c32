#pragma once
// Entering, replacing and removing notes so that every measure stays full.
// Every change of the notes of a voice goes through do_Orlan_update, with
// undo; the caller has opened the command's undo group.
#include <cstdint>

#include "model/node.h"

enum : int16_t {
    ADD_TO_CHORD = 32,    // the new notes join the chord ending at delstart
    INSERT_AFTER = 33,    // the new notes go after delstart (grace notes)
    REPLACE_RUN = 34,     // the new notes take the place of delstart..delend
    REMOVE_RUN = 35,      // delstart..delend go
};

// The new-note list first..last (not linked into any voice; the caller set
// xendvcd on its last note) at the insertion point: added to its chord, or
// replacing as many chords as its time needs, left-over time becoming
// rests. 1 done; 0 refused (reported when report is set) and the list
// freed.
int16_t replace_notes(Node first, Node last, int16_t add, int16_t perf, int16_t to_end, int16_t report);
void do_Orlan_update(int16_t mode, Node nfirst, Node nlast, Node delstart, Node delend, int16_t perf);

// One note (taketime 0: leaving rests, or a rest in its chord, in its
// place), or, from a chord's first note, the selected whole chords after
// it; 1 done, 0 no rest fits.
int16_t delete_note(Node note, int16_t taketime);
// Rests (hidden: bit 0) for dur ticks from time t in the bar, before
// location and the NIFF marks that precede it, in the tuplets in use at
// the time_nodes of every voice; 1 done, 0 no rest fits.
int16_t fill_time_gap(Node location, int32_t t, int32_t dur, int16_t hidden);

enum : int16_t { UNARY_COPY = 1, UNARY_DELETE = 2, UNARY_SKIP = 3 };
// UNARY_COPY: appends copies of the note's SPACC, COLOR and TSMOD (the
// nearest of each before it), in that order, to the paste list. UNARY_DELETE: removes, with undo, the SPACC, COLOR and TSMOD nodes before
// a note. UNARY_SKIP: the first node from node on that is none of those.
Node unary_node(int16_t operation, Node node);

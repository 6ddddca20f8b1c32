#pragma once
// The music clipboard inside the editing code: how the paste list is built
// and read, and what the copy commands leave for Paste to honour.
//
// A voice list in the paste list: a KEYSIG (the key in force at the first
// copied note, or an empty one), a copy of the PRINT in force there, then
// for each copied note its annotations, its dependent nodes (SPACC, COLOR,
// TSMOD) and the note itself; measure copies also carry the PRINT nodes met
// after the first note and ZONE nodes for chord drags at bar lines. Several
// voice lists follow each other, each after the first preceded by a COPY.
#include <cstdint>

#include "model/node.h"

// What the last copy command chose; Paste reads it.
struct CopySettings {
    int16_t annotations = 0;   // annotations travel with the notes
    int16_t all_but_first = 0; // ... except with the first note
    int16_t chord_drags = 0;   // ZONE copies at bar lines
    int16_t staff_copy = 0;    // every voice of one staff
    int16_t all_staves = 0;    // every voice
};
extern CopySettings copy_settings;
// paste_count holds the number of voice lists in the paste list.

// Appends a node (outside every voice) to the end of the paste list.
void paste_append(Node node);
// The KEYSIG copy (or a new empty KEYSIG) and the PRINT copy that start a
// voice list copied from note.
void paste_append_voice_header(Node note);
// Frees the nodes of the paste list after node.
void paste_truncate_after(Node node);

// TPARAM, TEXT and LINE: the annotation nodes that travel with a note.
bool is_copied_annotation(Node node);
// The key, or the transposition, of two KEYSIG nodes differ.
bool key_differs(Node a, Node b);
bool transposition_differs(Node a, Node b);
// The insertion point's time is a timing boundary in every voice of its
// system; time_nodes then holds every voice's node at that time.
bool at_timing_boundary(Node note);

// Copies `count` measures of note's voice from note to the end of the
// paste list; 0 (reported) when a key change is in the way.
int16_t copy_voice_measures(Node note, int16_t count);
// Copy Measures without its dialog: how 0 the selected voice, 1 every voice
// on the staff, 2 every staff; annos 0 for all notes, 1 all but the first,
// 2 none. 1 when something was copied.
enum : int16_t { COPY_VOICE = 0, COPY_STAFF = 1, COPY_ALL_STAVES = 2 };
enum : int16_t { ANNOS_ALL = 0, ANNOS_ALL_BUT_FIRST = 1, ANNOS_NONE = 2 };
int16_t copy_measures(int16_t count, int16_t how, int16_t annos, int16_t chord_drags);

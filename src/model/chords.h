#pragma once
// Queries over voice chords, staff chords and stem chords, and the searches
// that span a staff chord.
#include <cstdint>

#include "model/node.h"

Node voice_chord_first(Node node);
Node voice_chord_end(Node node);
// First and last note of the note's voice chord; returns the shortest
// durashn (note, 1) among its notes.
int32_t voice_chord(Node note, Node *first, Node *last);
// First and last note of the staff chord of a note (or of the chord whose
// CDDATA is given).
void staff_chord_first_last(Node note, Node *first, Node *last);
// The same, returning the shortest durashn (note, 0) of the chord's notes.
int32_t staff_chord_durashn(Node note, Node *first, Node *last);
void stem_chord(Node note, Node *first, Node *last);

// The BARSEP belonging to a bar line, and making or removing it with undo.
Node barsep(Node bar);
void set_barsep(Node bar, bool on);

// voice -100: any voice, with the rules of their own for CLEF, BAR, LINE.
constexpr int ANY_VOICE = -100;
Node search_staff_chord(int kind, Node first, Node last, int voice);
Node findfirst_on_staff(int kind, int16_t staff, int16_t layer);
// The kinds (kind_bit) in the runs before the notes of the staff chord
// that starts at first. search_staff_chord finds nothing of a kind not in
// the set, so a pass looking for several kinds at one chord walks the runs
// once instead of once per kind.
uint64_t chord_run_kinds(Node first);

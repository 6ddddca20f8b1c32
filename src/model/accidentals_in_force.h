#pragma once
// The accidentals shown after notes are added, changed or removed: an
// accidental holds to the end of its measure on its staff step, a note tied
// from the same step shows none, and the key signature implies the
// accidentals of its steps. Every change of xaccplot is recorded for undo.
#include <cstdint>

#include "model/node.h"

// op 102 after the notes first..last were added or changed, 103 before
// they are removed, 104 to recompute the range only. With keep_shown an
// accidental already shown on a following note stays shown.
void adjust_accidental_plotting(int16_t op, Node first, Node last, int16_t keep_shown);

// 1 when the two notes spell different accidentals; a note's SPACC list
// (NIL when it has none) compares by its codes.
int16_t accidentals_differ(Node a, Node a_spacc, Node b, Node b_spacc);
// The SPACC node in the run before note, NIL when there is none.
Node spacc_list_of(Node note);

// The earlier note on step that is tied into note, NIL when there is none.
Node find_prev_same_step_note(int16_t step, Node note);
// The later note on step that note's tie continues into (flag nonzero: note
// is tied), NIL when there is none.
Node find_next_same_step_note(int16_t step, int16_t flag, Node note);
// The note on step, back to the previous BAR, ENDSYST or KEYSIG, whose
// accidental is in force at note.
Node accidental_source_note(int16_t step, Node note);
// The next note on step before the next BAR, ENDSYST or KEYSIG.
Node next_same_step_note(int16_t step, Node note);

// 1 when the key signature (NIL: none) implies accidental acc on step.
int16_t acc_implied_by_keysig(Node keysig, int16_t step, int16_t acc);
// Transposition of the KEYSIG in force before node, 0 without one.
int16_t keysig_toplay(Node node);

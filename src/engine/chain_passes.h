#pragma once
// The first passes over a system: the print chains of every staff layer,
// the staff chords and their beam-end candidates, the vertical note
// positions, the stem directions, the pruned chords, the settled beam ends
// and the tuplet groups. Each pass returns 0 when the user interrupted it.
#include <cstdint>

#include "model/node.h"

// Print chains (relink and its voice alignment). While relink runs,
// relink_voice tells which voices take part in the context, and
// step_layers has a bit per layer of each staff that the current step
// linked notes into (the layers whose chords build_chord_data closes).
extern bool relink_voice[];
extern uint8_t step_layers[];
int16_t relink();
void relink_step(int32_t step);
void get_notes_until_xend(int voice);
void setprint(Node note, int16_t *staff, int16_t *layer);
int16_t set_print_switch(Node note, Node print);
int16_t pending_grace_chords(Node node);
void clear_measure_starts();
int16_t align_voices_pass(int16_t pass);
int align_voices_compare(int32_t a, int32_t b);
// relink, then alignment passes and relinks while notes move.
int16_t link_print_chains();

// Staff chords.
void build_chord_data(int32_t time, int32_t step);
void drop_covered_rests(Node *head);
void complete_forced_dirs(Node first, Node last, Node forced_note, bool unequal);
void split_multivalue_chord(Node first, int16_t staff, int16_t layer);
void hold_layer_side(Node first, Node last, int32_t time, int16_t staff, int16_t layer);
int16_t sort_and_beam();
void sort_chord(Node *first, Node *last);
int16_t sort_chord_compare(Node a, Node b);
int16_t beamable_note(Node note, int16_t staff);
void setendbm(Node first, Node last, int16_t staff, int32_t time);
void end_opposite_group(Node first, Node note);
void end_chain_beams(Node note);
int16_t prune();

// Vertical note positions.
int16_t compute_xhdy();
int16_t clefmod7(int clef_type, Node node);
int16_t clef_yoffset(int clef_type, Node node, int16_t staff);
int16_t staff_step_y(Node node, int16_t staff, int step, int16_t base, int16_t space);
void tab_ypositions(Node first, Node last, int16_t staff);
int16_t tab_string_y(Node node, int16_t staff, int16_t base, int16_t space, int string);

// Stems, beam ends, tuplets.
int16_t setstdir();
int16_t grace_stmdir(Node note);
int16_t fixbeam();
// Staves that the music of their neighbours reaches into move apart.
int16_t make_staff_room();
// Systems that their drawn music reaches into move apart.
int16_t keep_drawn_systems_apart();
int16_t find_tup_groups();

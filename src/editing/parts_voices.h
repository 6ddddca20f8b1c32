#pragma once
// Which voices print on which staff: the PRINT nodes that set it, and the
// Voice menu commands that move a voice one staff up or down.
#include <cstdint>

#include "model/node.h"

// The PRINT in the run just before a chord's first note (back to the
// previous note), NIL when there is none.
Node find_PRINT_before_note(Node note);
// Moves note's voice one staff up (or down) from its chord on: the PRINT in
// force there and every later one on the same staff and list position.
// 1 when something moved. voice_up_staff and voice_down_staff, the
// selection callbacks of Voice to Staff Above and Below, are declared with
// the editing services.
int16_t move_voice_staff(Node note, int16_t up);

// Context 1 only: the voices take the order of the staff rows (the first
// VOICES record of the dialog's list), each part's voices together in voice
// order behind the first of them a row names. Every window on the piece
// keeps its per-voice tables in step.
void reorder_voices(Node rows);

// Replaces the PRINTs before node (the voice's chord at the dialog's time)
// with one from the voice's staff row among rows (row NIL: the voice does
// not print). remainder: the later PRINTs of the voice go; otherwise a later
// PRINT of another staff type or size may be brought in line after a
// question.
void write_voice_print(int16_t voice, Node node, Node row, Node rows, int16_t remainder);

// Renames a part of the staff row (asked for when the row holds several):
// every voice of the part takes the new name. 1 when renamed.
int16_t rename_part(Node staff);

// --- the staff rows ---
// The dialog works at one time of the piece: at's system and time in it,
// kept by number, since adding and deleting voices may clear the insertion
// point or free at. voice_nodes_at_arrangement puts each active voice's node
// at that time in time_nodes.
void remember_arrangement_time(Node at);
void voice_nodes_at_arrangement();
// The PRINT in force at the voice's time_nodes entry; NIL when none.
Node voice_print_in_force(int16_t voice);
// The rows in force at at's time (remembered as the dialog's) (the first VOICES record of a separate
// list; NIL when no voice takes part), each voice on the row its PRINT's
// list position or staff number names; a part that prints nowhere gets a
// Don't Print row of its own at the end. current: the selected voice's row.
Node build_staff_rows(Node at, Node *current);
// Together: the next row's voices join row. 0, after a level-2 alert, when
// the two would hold 15 voices or more.
int16_t join_next_row(Node row);
// Separate: the row splits into rows of one voice each, in order.
void separate_row(Node row);
// Move: row goes to the 1-based position among the rows; the first row
// after the move.
Node move_row(Node rows, Node row, int16_t position);
// Takes the voice out of every row; the voices above it move down one, as
// deleting the voice renumbers them.
void drop_voice_from_rows(Node rows, int16_t voice);
void add_voice_to_row(Node row, int16_t voice);
int16_t row_holds(Node row, int16_t voice);

// --- the part operations of the dialog; 1 when something changed ---
// A name and one or two staves asked for; each new staff is a new row after
// staff holding a new voice of the new part.
int16_t create_new_part(Node staff);
// Deletes a part of the staff's row and its voices; *deleted set to 1.
int16_t delete_part(Node staff, int16_t *deleted);
// Adds to the row a voice of one of its parts, new or existing.
int16_t start_additional_voice(Node staff);
// 1 when start_additional_voice has a voice to offer.
int16_t can_start_voice(Node staff);
// Takes a voice of a part with two or more voices on the row off it; a
// voice that never sounds and prints nowhere else is deleted (*deleted 1).
int16_t end_voice(Node staff, int16_t *deleted);

// Same...: in every active voice that does not begin at the dialog's time,
// the PRINTs just before its node there go, with undo. 1 when any went.
int16_t use_preceding_arrangement();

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

#pragma once
// Pieces of the system drawing that other passes share.
#include <cstdint>

// The keyboard at the start of a piano-tablature staff, as graphic lines.
void draw_piano_tab_keys(int16_t x, int16_t staff);

#include "model/node.h"

// The system-drawing pass: staff lines, brackets and braces, then every
// staff chord of the system in time order; 0 when the user interrupted.
int16_t plotnotes();
// Staff lines of every staff of the system up to right_x, with the
// brackets, braces, the opening line and the separator marks.
void plot_staff_lines(int16_t right_x);
void draw_system_bracket(int16_t staff);
void draw_system_brace(int16_t staff);
void draw_brace_glyphs(int16_t staff, int16_t x, int16_t y_a, int16_t y_b);
// The bracket kind (0 continues, 1 ends, 2 none) and brace flag in force at
// note.
void get_bracket(Node note, int16_t *bracket, int16_t *brace);
// The pending whole-measure rest of a chain, placed in the measure that
// ends at x_end.
void whole_meas_rest(int16_t x_end, int16_t staff, int layer);
// The rest chord a chain keeps pending for whole_meas_rest, NIL for none.
Node pending_whole_rest(int16_t staff, int layer);

// Clefs, signatures and bar lines between the columns (code 16 before the
// first column, 17 before the others, 18 at the system end).
void specplot(int32_t wc, int16_t code, int16_t grace, int16_t sametime);

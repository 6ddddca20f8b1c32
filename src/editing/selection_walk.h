#pragma once
// The iterators over the selection. Every command that acts on what the user
// selected hands them a callback taking one node; the range walk calls it one
// selected node behind itself, so that the callback may delete or replace
// the node it is given without breaking the walk.
#include <cstdint>

#include "editing/editing_services.h"
#include "model/node.h"

// SelectionCallback and for_each_selected_range are declared with the
// editing services.
// One selected node, its partner piece first when asked for.
void apply_to_selected_run(Node node, SelectionCallback callback, int16_t with_partner);
// The annotation selection: the range, else current_anno, else (flag -1)
// the text and line templates. flag 1 shows the offscreen page afterwards.
void for_each_selected_redraw(SelectionCallback callback, int16_t flag, int16_t with_partner);

// toggle_xselected is declared with the editing services.

// Callback: keeps the first node it is given, unless the slot already holds a
// placed note. Clear first_selected before the walk.
int16_t remember_first_selected(Node node);
extern Node first_selected;

// The annotation head's range-selection flag (on the PDATA after it).
bool anno_range_selected(Node anno);
// A LINE that is the first (or only) piece of its line annotation.
bool first_line_piece(Node line);

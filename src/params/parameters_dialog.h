#pragma once
// The Parameters dialog's two lists: the headings shown, and the parameters
// shown under the chosen heading, each with whether it is changed at the
// insertion point. Positions are indexes of param_display_order. Also the
// services that store a change made in the dialog as a PARAM node.
#include <cstdint>

#include "model/node.h"

// Set while the dialog lists only the parameters changed at the insertion
// point; the lists are rebuilt for the new mode at the next n = -1 call.
extern bool parameter_changes_only;

// n = -1 rebuilds the heading list and returns its length; otherwise the
// display position of the nth heading (the first after a level-4 report
// when n is out of range).
int16_t find_parameter_heading(int16_t n);
// n = -1 builds the parameter list of the heading at *position, moves
// *position on to the next heading and returns the count; otherwise the
// number of the nth parameter of that list, with its display position in
// *position and whether it is changed at the insertion point in
// *changed_here when they are given.
int16_t find_parameter_edit(int16_t n, int16_t *position, bool *changed_here = nullptr);

// A PARAM node for parameter pindex lies in the run of nodes just before
// the insertion point.
bool param_changed_here(int16_t pindex);
// Parameters whose character record the dialog shows unscaled.
bool param_font_only(int16_t pindex);
// Half away from zero.
int32_t round_to_int(double x);

// Puts a copy of the PARAM node param just before node, replacing a
// change of the same parameter, variant and context in the run before
// node, and rewrites the note's parameter annotations, which carry the
// change into the document and the undo history.
void check_and_insert_param(Node node, Node param);
// The next PARAM node after node, up to the voice's end, for the same
// parameter, variant and context as param; NIL when none.
Node find_later_param_change(Node node, Node param);
// Removes every such later change, rewriting the annotations of the note
// that followed it.
void remove_later_param_changes(Node node, Node param);

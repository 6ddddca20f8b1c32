#pragma once
// Searches along voice lists and kind tests. Every search sees nodes by
// their kind in the current notation context unless its name says
// otherwise, and returns NIL when it finds nothing. A stop kind of 0 never
// matches.
#include <cstdint>

#include "model/kinds.h"
#include "model/node.h"

// Backward through the run of non-notes before node: the match farthest
// back before the first ENDSYST, NOTE or node of stop_kind.
Node findfirst(int kind, Node node, int stop_kind);
// Forward from the node after node to the first NIL, ENDSYST or NOTE.
Node findnext(int kind, Node node);
// As findnext, for a node stored as kind that belongs to another context.
Node findnext_any_context(int kind, Node node);
// Backward from the node before node; stops at stop_a, stop_b, or the
// voice's first ENDSYST (xstartpiece).
Node findprev_until(int kind, Node node, int stop_a, int stop_b);
// Backward by stored kind, whatever the context, to the list's start.
Node findprev_raw(int kind, Node node);
// Forward from the node after node; stops at stop_a or stop_b.
Node findnext_until(int kind, Node node, int stop_a, int stop_b);

// Sets of kinds, a bit per kind.
constexpr uint64_t kind_bit(int kind) { return uint64_t(1) << (kind - FIRST_KIND); }
// Every kind in the run findfirst searches before node. A formatter pass
// that looks for several kinds at one note walks the run once with this and
// searches only for the kinds present.
uint64_t run_kinds(Node node);

// Subsets of derived kinds for temp_node.
enum : int16_t {
    DERIVED_WITH_LINES = 1000,  // layout, annotation data, PARAM, derived LINE pieces
    DERIVED_AND_PARAM = 1001,   // layout, annotation data, PARAM
    NOTE_LAYOUT = 1002,         // NTDATA, CDDATA, CDDATA2, NTVIEW
    DERIVED_AND_NOTEPTR = 1003, // layout, annotation data, NOTEPTR
    VIEW_KINDS = 1004,          // NTVIEW, PVIEW, NOTEPTR
};
int16_t temp_node(Node node, int16_t subset);

int16_t is_note(Node node);
// A NOTE directly followed by an NTDATA that links it into a staff chain.
int16_t formatter_vis_noterest(Node node);
// A NOTE whose NTDATA holds a screen position.
int16_t is_placed_note(Node node);
void swap_shorts(int16_t *a, int16_t *b);

// The NTDATA directly after a note, NIL when there is none. Inline: the
// formatter's chain walks ask it for every step.
inline Node ntdata_of(Node note)
{
    Node d = next(note);
    return d && kind(d) == NTDATA ? d : NIL;
}

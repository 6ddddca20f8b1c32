#pragma once
// The user's layout adjustments made by dragging (chord, accidental and
// rest moves, zones, staff moves) and transposition of the selection. What
// the shell calls of it is declared with the editing services.
#include <cstdint>
#include <vector>

#include "editing/editing_services.h"
#include "model/node.h"

// The chord-drag kinds and the staff-drag modes the preferences hold.
enum : int16_t {
    DRAG_REST = 97,
    DRAG_ACCIDENTAL = 99,
    DRAG_CHORD = 123,
    DRAG_ZONE = 124,
    STAFF_DRAG_STAFF = 333,
    STAFF_DRAG_SYSTEM = 444,
    STAFF_DRAG_REST_OF_PIECE = 555,
};

// One note transposed by the amount of the last Transpose command (a
// selection callback); 1 when it changed.
int16_t transpose_note(Node note);
// Sets that amount without asking (the Transpose dialog's answer).
void set_transpose_amount(int16_t amount);

// The nodes of kind in the run before note (back to the previous note or
// the system's start), nearest first.
std::vector<Node> adjustments_before(int kind, Node note);

// Moves a screen staff of the shown page down by amount page units (the
// staff-drag mode of the preferences says which chains follow); 1 when
// something moved.
int16_t move_staff(int16_t pstaff, int16_t amount);
// Where a staff drag of screen staff pstaff leaves its SMOVE nodes: each
// call hands over the first note of the next chain, NIL when there are no
// more. *staff, *layer and *node hold the position between calls; start
// with *layer = -1 and *node = NIL.
Node next_drag_staff(int16_t pstaff, int16_t *staff, int16_t *layer, Node *node);
// The staff-data slot of a note's staff counted from the page start: one
// slot per preceding system, plus the staff's index in its own system.
int16_t node_staff_slot(Node note);

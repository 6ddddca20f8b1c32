#pragma once
// The clef, key and time signature in force for a note, which another voice
// on the same staff may have set; the staff a node is printed on and the
// staves a system uses.
#include <cstdint>
#include <functional>

#include "model/node.h"

// The nearest node of kind before node on its staff (through the staff
// chain once node's own run is searched). When nothing of kind stands on
// the staff before it in the system, the first chained note reached.
Node look_in_staff_list(int kind, Node node);
// look_in_staff_list for up to 31 kinds from one walk: found[i] is its
// answer for kinds[i].
void look_in_staff_list_kinds(const int *kinds, int count, Node node, Node *found);
// The CLEF, KEYSIG or TIMESIG in force for note; NIL when none.
Node find_object(int kind, Node note);
// find_object for a chained note whose walk back along its staff chain may
// stop early: known(n, &object) answers true, with the object in force at
// n, for a note n whose answer the caller has already.
Node find_object_known(int kind, Node note, const std::function<bool(Node, Node *)> &known);
// findprev_until(kind, node, 0, 0) for a TIMESIG or PRINT. While a format
// runs, the answer for the start of node's system is the one the formatter
// keeps, so that a long piece's notes cost what their own systems hold, not
// what stands before them back to the piece's start.
Node kept_in_force_before(int kind, Node node);
// xsstaff of the PRINT in force before node (-1 when there is none).
int16_t find_sstaff(Node node);
int16_t count_system_staves(Node node, int16_t from_page);

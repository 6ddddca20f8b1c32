#pragma once
// The clef, key and time signature in force for a note, which another voice
// on the same staff may have set; the staff a node is printed on and the
// staves a system uses.
#include <cstdint>

#include "model/node.h"

// The nearest node of kind before node on its staff (through the staff
// chain once node's own run is searched). When nothing of kind stands on
// the staff before it in the system, the first chained note reached.
Node look_in_staff_list(int kind, Node node);
// The CLEF, KEYSIG or TIMESIG in force for note; NIL when none.
Node find_object(int kind, Node note);
// xsstaff of the PRINT in force before node (-1 when there is none).
int16_t find_sstaff(Node node);
int16_t count_system_staves(Node node, int16_t from_page);

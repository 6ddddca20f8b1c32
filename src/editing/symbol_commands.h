#pragma once
// What the symbol commands share.
#include <cstdint>

#include "model/node.h"

// The first placed note of the selection (the insertion point without a
// range), NIL when there is none.
Node first_placed_selection();
// Asks the timing-boundary question once per command, when placing before
// the note; false when this note gets no symbol.
bool symbol_boundary_confirmed(Node note, bool removal, const char *name);

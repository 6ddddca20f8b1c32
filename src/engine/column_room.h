#pragma once
// The room the items between two columns need (spaces, bar lines, time and
// key signatures, clefs) and the right edge of a chord.
#include <cstdint>

#include "model/layout_records.h"
#include "model/node.h"

// Column codes: the system start, inside the system, the system end.
enum : int16_t { COLUMN_FIRST = 16, COLUMN_INSIDE = 17, COLUMN_END = 18 };

// x holds, per system staff and layer, the x placecd gave a chord of the
// column (or curxloc). Places the items in front of the column at time wc,
// sets each chord's xmindist and each staff's spcx, and returns how far the
// column must move right.
int16_t specspace(int16_t x[MAX_STAVES][CHAIN_LAYERS], int32_t wc, int16_t code, int16_t anygrace,
                  int16_t sametime);
// Right edge of the staff chord whose last note is given.
int16_t findmaxx(Node last);
// Whether the note is the head of one of the system's print chains.
bool is_chain_head(Node note);

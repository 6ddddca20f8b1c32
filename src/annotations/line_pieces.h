#pragma once
// Finding the other piece of a line annotation that runs across systems or
// pages. The same-system flag is cleared when an ENDSYST lies between.
#include <cstdint>

#include "model/node.h"

// Forwards for the ending piece (xline_ord 1) with the same end point.
void find_end_piece(Node line, Node *end, int16_t *same_system);
// Backwards for the first piece (xline_ord 0) with the same end point.
void find_start_piece(Node line, Node *start, int16_t *same_system);
// A note-bound line has no partner (result 1); an ending piece searches
// backwards (result 0), any other forwards (result 1).
int16_t find_line_partner(Node line, Node *partner, int16_t *same_system);

#pragma once
// Page staves of notes and staff moves, as the formatter and the editing
// commands share them.
#include <cstdint>

#include "model/node.h"

// The page staff whose print chain holds the note: back along the chain to
// its head, which one staff's ppnt holds. Outside a format (during_format
// 0) the chains are only trustworthy on a complete page. 0 (reported) when
// no staff holds it.
int16_t find_pstaff(Node note, int16_t during_format);
// Moves a staff down by amount (subtracted from its middle-line y).
void shift_staff_y(int16_t pstaff, int16_t amount);

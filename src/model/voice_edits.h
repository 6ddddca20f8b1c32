#pragma once
// Adding and deleting voices. A new voice copies the structure of another
// (systems, bar lines, signatures, beaming, parameters), with its notes
// turned into rests; neither change can be undone, so both forget the
// history.
#include <cstdint>

#include "model/node.h"

// 0 after a refusal (64 voices already, or not in the score context).
int16_t add_voice(int16_t from, const char *name, int16_t voice_on_part, int16_t clef_flag);
// Copies voice from's nodes first..stop (NIL: to its end) after place as
// the body of voice new_voice; returns the node before the new voice's
// final ENDSYST.
Node copy_voice_structure(int16_t from, Node first, Node stop, int16_t new_voice, Node place,
                          int16_t clef_flag, const char *name, int16_t voice_on_part);
// had_staff (may be null) is set to 1 when the voice was printed on a staff.
int16_t delete_voice(int16_t voice, int16_t *had_staff);

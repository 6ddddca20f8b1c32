#pragma once
// Beams that run over a system break: per voice and stem direction an open
// bit on the ENDSYST that ends the voice's system, read back from the
// ENDSYST that starts the next one.
#include <cstdint>

#include "model/node.h"

// Clears both bits at the end of the current system of every voice that
// takes part in the context.
void sysbeam_clear();
void sysbeam_set(int voice, int direction, int value);
// The bit left by the previous system (at the start of the current one).
int16_t sysbeam_get(int voice, int direction);

// Whether a chord's beam runs past the system's end (over; its voice's open
// bit is then set) or comes open from the previous system (open).
void beam_over_system_check(Node first, Node last, int16_t *open, int16_t *over);

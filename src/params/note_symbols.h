#pragma once
// Which character parameter holds the glyph of a note head, a rest or the
// point where a stem meets a head.
#include <cstdint>

#include "model/node.h"

// The parameter of the symbol drawn for a NOTE node (note or rest).
int16_t note_symbol_param(Node note, bool on_screen);
// The parameter of a note head of this shape and duration code; note may be
// NIL (the simplified shapes then fall back to normal heads).
int16_t xnotehead_to_char(int shape, int duration, Node note);
// The parameter of the y offset where a stem meets the head: direction 1 a
// down-stem's top, any other an up-stem's bottom.
int16_t stem_offset_param(Node note, int direction);

// The duration code shown for one note of a two-note tremolo; the chord
// drawing owns the real rule.
int tremolo_display_value(Node note);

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

// How a note of a two-note tremolo is shown: a note of value 4 or more
// (eighth and shorter) whose tuplet is 2 in the time of N shows as a longer
// value, with a dot more when N has the factor 3. False (the note shows as
// its own value) for any other note, or when the value would leave whole ..
// eighth or need three dots.
bool tremolo_display_value(Node note, int *value, int *dots);
// The value and dots a note is drawn with: its tremolo display for a
// tremolo-beam note that has one, else its own.
int shown_value(Node note);
int shown_dots(Node note);

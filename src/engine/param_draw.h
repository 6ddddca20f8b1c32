#pragma once
// Character parameters drawn and measured at the display scale.
#include <cstdint>

#include "model/node.h"
#include "params/param_table.h"

// A point size as drawn on the current display: size x 10 / screen_scale.
int16_t scaled_size(int16_t size);
// Draws character parameter pindex at the pen position of the current port:
// `text` when given, else the parameter's character between two spaces.
// node, when given, must be a NOTE; on_screen scales offsets and size to the
// display, otherwise they are taken as points.
void pDrawChar(int16_t pindex, Node node, const char *text, int16_t on_screen);
// The on_screen argument of symbols on buttons and in dialog pictures: a
// window's own drawing keeps its size when the page is shown enlarged or
// reduced (its boxes do not grow with the page).
constexpr int16_t AT_OWN_SIZE = 0;
// The width in page units of `text` (the record's character when null) in the
// record's font at the display size, measured in the offscreen port.
int32_t char_param_width(const ParamChar &record, const char *text);

#pragma once
// What the rulers and the guide lines share: the XOR drawing bracket and
// the line primitives, in window pixels. The entry points the rest of the
// program calls are declared with the shell services and the music window.
#include <cstdint>

#include "toolbox/types.h"

// Width of each ruler while they are shown.
constexpr int32_t RULER_WIDTH = 16;

// Begins (begin 1) or ends (0) XOR drawing on the music window (clipped to
// its content left of and above the scroll bars) or on the offscreen page:
// the port, pen and clip in force are kept and put back at the end.
void xor_drawing_mode(int16_t begin, int16_t on_window);
// The mouse mark at window point (x, y) in both rulers, XOR-drawn.
void xor_ruler_mark(int32_t x, int32_t y);
// The guide lines at window x and y (-1: none), XOR-drawn on the window or
// into the offscreen page.
void xor_guide_line(int32_t x, int32_t y, int16_t on_window);
// Whether the rulers are shown and there is a page to measure.
bool rulers_drawable();
// The guide lines last drawn on the window (window pixels, -1 none), and
// the mouse mark; forgotten when the rulers are erased.
struct DrawnGuides {
    int32_t x = -1, y = -1;
};
extern DrawnGuides drawn_guides;

// Where a guide drag reads the button and the mouse (window coordinates);
// tests put a script of their own here.
struct GuideDragInput {
    bool (*still_down)();
    void (*mouse)(Point *pt);
};
extern GuideDragInput guide_drag_input;

#pragma once
// Tracking the rubber band. What the shell calls of it (track_drag_rect,
// click_select, empty_marked_rect) is declared with the editing services.
#include <cstdint>

#include "editing/editing_services.h"
#include "toolbox/quickdra.h"

// The strip inside each edge of the music rectangle where a drag scrolls,
// and the pixels of one autoscroll step.
constexpr int32_t AUTOSCROLL_ZONE = 16, AUTOSCROLL_STEP = 16;

// Where a drag reads the button and the mouse (window coordinates); tests
// put a script of their own here.
struct DragInput {
    bool (*still_down)();
    void (*mouse)(Point *pt);
};
extern DragInput drag_input;

#pragma once
// What the formatter and the element list call of the shell, the editing
// code, the page breaking and the plotting. Where those are not built yet,
// the weak stand-ins in engine_standins.cpp do the least the engine relies
// on.
#include <cstdint>

#include "model/node.h"

struct GrafPort;

// Colour index 0..15 a node is drawn in (shell).
int16_t node_color(Node node);
// Sets the cursor by identity: -10 arrow, 1 text, 4 watch, 17380 formatting.
void set_cursor(int16_t identity);
enum : int16_t { ARROW_CURSOR = -10, WATCH_CURSOR = 4, FORMAT_CURSOR = 17380 };
// Empties the marked rectangle of the view (editing).
void empty_marked_rect();
// Plots the complete page to the offscreen page and the window (plotting).
void redraw_music_window();
// Makes the ENDSYST nodes that close page system `system` end a page, with
// undo; the page count grows by one (system and page breaking).
void split_page(int16_t system);
// The port on which texts are measured as the screen shows them (the
// offscreen page); null when none is open.
GrafPort *text_measure_port();

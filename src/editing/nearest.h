#pragma once
// The note or annotation nearest to a point, and the mapping between the
// music window and the page that the searches use. What the shell calls of
// this is declared with the editing services.
#include <cstdint>

#include "editing/editing_services.h"
#include "model/node.h"

// Edit > Allow Any Alt-click, under the name the selection code reads it
// by: annotation selection also takes the annotations that stand for
// engraved symbols, and Alt-clicks and bands in an annotation mode turn
// symbols into them.
extern int16_t &allow_any_selection;

// Window pixels to page units and back (page y grows upward).
void window_to_page(int32_t h, int32_t v, int32_t *x, int32_t *y);
void page_to_window(int32_t x, int32_t y, int32_t *h, int32_t *v);
// The voice is shown on the page and takes clicks (all_voices 0: only the
// selected voice does).
bool voice_takes_clicks(int voice, int16_t all_voices);
// Annotations that stand for engraved symbols are skipped unless
// allow_any_selection is set.
bool anno_takes_clicks(Node anno);
// The nearest annotation to a window point; among equally near ones,
// repeated calls step through them. distance (may be null) gets the best
// distance.
Node find_nearest_annotation(int32_t h, int32_t v, int16_t all_voices, int16_t *distance);

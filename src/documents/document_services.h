#pragma once
// What the document reader and header use of the shell, the engine and the
// graphic-element list. Those libraries define these; until they do, the
// weak stand-ins in document_standins.cpp do the least the reader relies on.
#include <cstdint>

// The 96 bytes of the preferences record (from its byte 182) that every
// document carries a copy of.
extern uint8_t preference_playback_bytes[96];

// Allocates the current view's offscreen page for a page of width x height
// tenths of an inch at the given display scale; 1 on success.
int16_t set_up_offscreen_grafport(int16_t divisor, int16_t width, int16_t height);
// Rebuilds the document window's title (mode 2: after a header is read).
void display_win_title(int16_t mode, const char *suffix);
// The bar number around which the voices' playback lengths first disagree,
// -1 when no such bar is found.
int32_t first_inconsistent_playback_bar();
// The clip box of a line: each coordinate 280 page units outward from the
// other end.
void GE_default_clip(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t *cx1, int16_t *cy1,
                     int16_t *cx2, int16_t *cy2);

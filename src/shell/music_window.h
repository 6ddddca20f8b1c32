#pragma once
// The music window's clicks, scroll bars and ruler marks as the event
// handler uses them. What the lower layers call of the music window is
// declared with the shell services.
#include <cstdint>

#include "toolbox/controls.h"
#include "toolbox/events.h"
#include "toolbox/quickdra.h"

// The music window is never made smaller than this on either axis.
constexpr int32_t MIN_MUSIC_WINDOW = 80;

void content_click(EventRecord *event);
void music_window_max_size(Rect *limits);
// The document area's room for the music window's content: the area less
// the window's own frame (title bar and borders) once it exists. False when
// there is no area to measure (the room is then a default one).
bool music_window_room(int32_t *width, int32_t *height);
void activate_scroll_bars(int16_t on);
void remember_mouse_up(uint32_t when, EventRecord *event);
void remember_key_up(EventRecord *event);
// Moves the mouse marks in the rulers to pt (null: where the mouse is).
void track_ruler_marks(const Point *pt);
// Sets a guide line from a click in a ruler (horizontal 1: the left ruler)
// at that window position (-1 removes it), then follows the mouse until
// the button is let go.
void track_guide(int32_t position, uint32_t horizontal);
// A page point moved onto a guide line within five screen pixels of it
// (each axis on its own).
Point snap_to_guides(int32_t x, int32_t y);

// The music rectangle of a view's window (inside rulers and scroll bars),
// and the widths of its two bars.
Rect music_rect_of(WindowPtr window);
void bar_sizes(WindowPtr window, int32_t *vertical_width, int32_t *horizontal_height);
// Places, enables and ranges the bars for the page and the window size.
void setup_scroll_bars();
// The action of a held scroll-bar arrow or page area.
void repeating_scroll_proc(ControlHandle control, int16_t part);

// Click timing: a second click within the double-click time less than 6
// pixels (city block) from the last mouse-up, and a key typed again within
// that time.
bool is_double_click(int32_t h, int32_t v, uint32_t time);
bool is_double_hit(int16_t item, uint32_t time);

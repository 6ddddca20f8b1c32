#pragma once
// The music window's clicks, scroll bars and ruler marks as the event
// handler uses them. What the lower layers call of the music window is
// declared with the shell services.
#include <cstdint>

#include "toolbox/events.h"
#include "toolbox/quickdra.h"

void content_click(EventRecord *event);
void music_window_max_size(Rect *limits);
void activate_scroll_bars(int16_t on);
void remember_mouse_up(uint32_t when, EventRecord *event);
void remember_key_up(EventRecord *event);
void track_ruler_marks(const Point *pt); // null: hide them

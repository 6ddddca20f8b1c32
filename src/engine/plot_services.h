#pragma once
// What plotting and the offscreen page use of the shell, the editing code and
// the highlighter. Their own definitions replace the weak stand-ins of
// plot_standins.cpp as they come; until then there is no music window,
// no rulers or guide lines, every colour index reads the default table and
// nothing is highlighted.
#include <cstdint>

#include "model/node.h"
#include "toolbox/quickdra.h"

// Sizes (or first makes) the music window and its scroll bars for the page.
void size_music_window(int16_t a, int16_t b);
void draw_MusicWindow_controls(WindowPtr window);
void draw_rulers(int16_t on);
// XOR-draws the guide lines; called before and after each copy to the window.
void draw_guides(int16_t on);
// The c-th colour of the preferences' colour table (1..15).
RGBColor prefs_color(int16_t index);
// Dims the voices other than `now` and copies the page to the window.
void highlight_voice(int16_t before, int16_t now);
// Highlights one selected note again after the page was plotted.
int16_t group_highlight_note(Node note);
// The window point where the page's top-left corner shows after a reset:
// the content origin inside the rulers.
Point music_content_origin(WindowPtr window);
// Puts both scroll bars of the music window to 0.
void reset_music_scroll_bars();

#pragma once
// What plotting and the offscreen page use of the shell, the editing code and
// the highlighter. Their own definitions replace the weak stand-ins of
// plot_standins.cpp as they come; until then there is no music window,
// no rulers or guide lines, every colour index reads the default table and
// nothing is highlighted.
#include <cstdint>

#include "model/node.h"
#include "toolbox/quickdra.h"

struct ViewState;

// The current music window; null when no view is current.
extern WindowPtr MusicWindow;
// Sizes (or first makes) the music window and its scroll bars for the page.
void size_music_window(int16_t a, int16_t b);
void draw_MusicWindow_controls(WindowPtr window);
void draw_rulers(int16_t on);
// XOR-draws the guide lines; called before and after each copy to the window.
void draw_guides(int16_t on);
// The c-th colour of the preferences' colour table (1..15).
RGBColor prefs_color(int16_t index);
// The view setting: the selected voice is highlighted and the others dimmed.
extern int16_t voice_highlighting;
// Dims the voices other than `now` and copies the page to the window.
void highlight_voice(int16_t before, int16_t now);
// Highlights one selected note again after the page was plotted.
int16_t group_highlight_note(Node note);
// The marked rectangle in page units (empty when right is 0).
extern Rect marked_rect;
// A view's scroll origin and its offscreen page, for copies into a view
// that is not the current one; false when the view has no view record.
bool view_offscreen(int16_t view, Point *origin, GrafPtr *port, WindowPtr *window);
// The window point where the page's top-left corner shows after a reset:
// the content origin inside the rulers.
Point music_content_origin(WindowPtr window);
// Puts both scroll bars of the music window to 0.
void reset_music_scroll_bars();

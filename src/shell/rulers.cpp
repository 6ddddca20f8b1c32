// The music window's rulers: a strip along its left and top edges marked in
// eighths of an inch of the printed page and numbered in inches, with a
// short mark in each that follows the mouse.
#include "shell/rulers.h"

#include <cmath>
#include <cstdio>

#include "engine/screen_map.h"
#include "model/view_state.h"
#include "shell/music_window.h"
#include "shell/prefs.h"
#include "shell/shell_services.h"
#include "toolbox/events.h"
#include "toolbox/quickdra.h"

namespace {

// Ticks by index modulo 8: the inch, the eighths, quarters and the half.
constexpr int16_t tick_length[8] = {10, 2, 4, 2, 7, 2, 4, 2};
// The base line of each ruler, 4 pixels inside its edge; ticks reach 2
// pixels past it.
constexpr int16_t BASE = int16_t(RULER_WIDTH - 4), TICK_END = int16_t(BASE + 2);
// Pixels of one eighth of an inch at scale 10 (100 %).
constexpr double EIGHTH_AT_100 = 90.0;
// No number nearer than this to a ruler's start, where the corner hides it.
constexpr int32_t NUMBER_CLEARANCE = 9;
constexpr int16_t NUMBER_FONT = 3, NUMBER_SIZE = 9;

// What xor_drawing_mode keeps for the end of the bracket.
struct SavedDrawing {
    GrafPtr port = nullptr;
    PenState pen{};
    RgnHandle clip = nullptr;
} saved_drawing;

Point last_mark{-1, -1};

int32_t floor_mod8(int64_t i) { return int32_t(((i % 8) + 8) % 8); }

void line(int32_t h1, int32_t v1, int32_t h2, int32_t v2)
{
    MoveTo(int16_t(h1), int16_t(v1));
    LineTo(int16_t(h2), int16_t(v2));
}

// Right end of the number at right, its baseline at baseline.
void draw_number(int64_t inches, int32_t right, int32_t baseline)
{
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(inches));
    MoveTo(int16_t(right - StringWidth(text)), int16_t(baseline));
    DrawString(text);
}

// Every tick index whose position lies in [from, to], positions being
// index x step + origin.
template <class F> void for_each_tick(double step, int32_t origin, int32_t from, int32_t to, F f)
{
    const int64_t first = int64_t(std::ceil((from - origin) / step));
    const int64_t last = int64_t(std::floor((to - origin) / step));
    for (int64_t i = first; i <= last; ++i)
        f(i, int32_t(double(i) * step + origin));
}

} // namespace

DrawnGuides drawn_guides;

bool rulers_drawable()
{
    return left_ruler_width > 0 && MusicWindow && offscreen_bits;
}

void xor_drawing_mode(int16_t begin, int16_t on_window)
{
    if (begin) {
        GetPort(&saved_drawing.port);
        SetPort(on_window ? MusicWindow : &offscreen_port);
        GetPenState(&saved_drawing.pen);
        saved_drawing.clip = NewRgn();
        GetClip(saved_drawing.clip);
        if (on_window) {
            // The rulers and the music; never the scroll bars.
            Rect music = music_rect();
            Rect content{0, 0, music.right, music.bottom};
            ClipRect(&content);
        } else {
            ClipRect(&offscreen_port.portRect);
        }
        return;
    }
    SetPenState(&saved_drawing.pen);
    if (saved_drawing.clip) {
        SetClip(saved_drawing.clip);
        DisposeRgn(saved_drawing.clip);
        saved_drawing.clip = nullptr;
    }
    SetPort(saved_drawing.port);
}

void show_rulers(int16_t on, int16_t redraw)
{
    prefs.rulers = on ? 1 : 0;
    if (current_view_index < 0)
        return;
    const int32_t old_left = left_ruler_width, old_top = top_ruler_height;
    if (prefs.rulers) {
        left_ruler_width = top_ruler_height = RULER_WIDTH;
    } else {
        left_ruler_width = top_ruler_height = 0;
        guide_x = guide_y = -1;
        drawn_guides = {};
    }
    if (!redraw || left_ruler_width == old_left || !MusicWindow)
        return;
    // The page keeps its place inside the rulers, so the scroll bars still
    // tell how far it is scrolled.
    page_origin.h += left_ruler_width - old_left;
    page_origin.v += top_ruler_height - old_top;
    last_mark = {-1, -1};
    const Rect &port = MusicWindow->portRect;
    size_music_window(int16_t(port.right - port.left), int16_t(port.bottom - port.top));
}

int16_t rulers_setting()
{
    return prefs.rulers;
}

void draw_rulers(int16_t on)
{
    if (!rulers_drawable())
        return;
    const Rect music = music_rect();
    xor_drawing_mode(1, 1);
    const Rect corner{0, 0, int32_t(left_ruler_width), int32_t(top_ruler_height)};
    const Rect left{0, music.top, int32_t(left_ruler_width), music.bottom};
    const Rect top{music.left, 0, music.right, int32_t(top_ruler_height)};
    for (const Rect *r : {&corner, &left, &top})
        EraseRect(r);
    last_mark = {-1, -1};
    if (on) {
        PenNormal();
        PenPat(black);
        PenMode(patOr);
        line(BASE, BASE, music.right, BASE);
        line(BASE, BASE, BASE, music.bottom);
        TextFont(NUMBER_FONT);
        TextSize(NUMBER_SIZE);
        TextFace(normal);
        const double step = EIGHTH_AT_100 / view_scale;
        for_each_tick(step, page_origin.v, music.top, music.bottom, [&](int64_t i, int32_t y) {
            line(BASE - tick_length[floor_mod8(i)], y, TICK_END, y);
            if (floor_mod8(i) == 0 && y >= music.top + NUMBER_CLEARANCE)
                draw_number(i / 8, BASE - 5, y - 3);
        });
        for_each_tick(step, page_origin.h, music.left, music.right, [&](int64_t i, int32_t x) {
            line(x, BASE - tick_length[floor_mod8(i)], x, TICK_END);
            if (floor_mod8(i) == 0 && x >= music.left + NUMBER_CLEARANCE)
                draw_number(i / 8, x - 3, 9);
        });
    }
    xor_drawing_mode(0, 1);
}

void xor_ruler_mark(int32_t x, int32_t y)
{
    line(0, y, BASE - 1, y);
    line(x, 0, x, BASE - 1);
}

void track_ruler_marks(const Point *pt)
{
    if (!rulers_drawable())
        return;
    Point at;
    if (pt) {
        at = *pt;
    } else {
        // An idle pass asks the window server only when the pointer may
        // have moved.
        static uint32_t pointer_seen = 0;
        static Point polled{-1, -1};
        static WindowPtr polled_in = nullptr;
        if (pointer_may_have_moved(&pointer_seen) || polled_in != MusicWindow) {
            GrafPtr saved;
            GetPort(&saved);
            SetPort(MusicWindow);
            GetMouse(&polled);
            SetPort(saved);
            polled_in = MusicWindow;
        }
        at = polled;
    }
    if (at.h == last_mark.h && at.v == last_mark.v)
        return;
    const Rect music = music_rect();
    xor_drawing_mode(1, 1);
    PenNormal();
    PenPat(gray);
    PenMode(patXor);
    if (last_mark.h >= 0)
        xor_ruler_mark(last_mark.h, last_mark.v);
    last_mark = {-1, -1};
    if (at.h >= music.left && at.h < music.right && at.v >= music.top && at.v < music.bottom) {
        xor_ruler_mark(at.h, at.v);
        last_mark = at;
    }
    xor_drawing_mode(0, 1);
}

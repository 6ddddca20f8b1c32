// The music window's scroll bars and scroll origin, its music rectangle
// (inside the rulers and the bars) and its grow limits.
//
// A bar's value is how far the page is scrolled in pixels: the page's
// top-left corner shows at the content origin less the two values.
#include "shell/music_window.h"

#include "engine/screen_map.h"
#include "midi/midi_services.h"
#include "model/report_error.h"
#include "shell/shell_services.h"
#include "toolbox/controls.h"
#include "toolbox/events.h"
#include "toolbox/widgets.h"
#include "toolbox/windows.h"

#include <QApplication>
#include <QMdiArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int32_t ARROW_STEP = 16, PAGE_STEP = 80;

uint32_t last_page_scroll = 0;

PortWindow *port_window(WindowPtr window)
{
    return window ? dynamic_cast<PortWindow *>(window->hwnd) : nullptr;
}

// Runs f with the music window as the port, whose bars the controls name.
template <class F> void in_music_port(F f)
{
    GrafPtr saved;
    GetPort(&saved);
    SetPort(MusicWindow);
    f();
    SetPort(saved);
}

// How far the page can scroll along a bar: the page less the visible part.
int32_t scroll_range(ControlHandle bar)
{
    Rect area = music_rect();
    if (bar == G->vScrollControl)
        return std::max<int32_t>(page_pixels.height - (area.bottom - area.top) + 1, 0);
    return std::max<int32_t>(page_pixels.width - (area.right - area.left) + 1, 0);
}

} // namespace

void bar_sizes(WindowPtr window, int32_t *vertical_width, int32_t *horizontal_height)
{
    *vertical_width = *horizontal_height = 0;
    if (PortWindow *pw = port_window(window)) {
        if (pw->vScroll())
            *vertical_width = pw->vScroll()->width();
        if (pw->hScroll())
            *horizontal_height = pw->hScroll()->height();
    }
}

Rect music_rect_of(WindowPtr window)
{
    if (!window)
        return {0, 0, 0, 0};
    int32_t vbar, hbar;
    bar_sizes(window, &vbar, &hbar);
    const Rect &port = window->portRect;
    return {port.left + left_ruler_width, port.top + top_ruler_height, port.right - vbar + 1,
            port.bottom - hbar + 1};
}

Rect music_rect()
{
    return music_rect_of(MusicWindow);
}

Point music_content_origin(WindowPtr window)
{
    Rect r = music_rect_of(window);
    return {r.left, r.top};
}

void music_window_max_size(Rect *limits)
{
    int32_t bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int32_t width = page_pixels.width + bar - 1 + left_ruler_width;
    int32_t height = page_pixels.height + bar + top_ruler_height;
    if (int32_t room_w, room_h; music_window_room(&room_w, &room_h)) {
        width = std::min(width, room_w);
        height = std::min(height, room_h);
    }
    *limits = {MIN_MUSIC_WINDOW, MIN_MUSIC_WINDOW, std::max(width, MIN_MUSIC_WINDOW),
               std::max(height, MIN_MUSIC_WINDOW)};
}

void shift_scroll_origin(int32_t dh, int32_t dv)
{
    page_origin.h += dh;
    page_origin.v += dv;
    offscreen_to_window();
    draw_rulers(1);
}

void scroll_music_window(int32_t *dh, int32_t *dv)
{
    if (!MusicWindow) {
        *dh = *dv = 0;
        return;
    }
    in_music_port([&] {
        auto clamp = [](ControlHandle bar, int32_t *amount) {
            int32_t value = GetCtlValue(bar);
            int32_t wanted = std::clamp<int32_t>(value - *amount, 0, scroll_range(bar));
            *amount = value - wanted;
            if (*amount)
                SetCtlValue(bar, int16_t(wanted));
        };
        clamp(G->hScrollControl, dh);
        clamp(G->vScrollControl, dv);
    });
    if (*dh || *dv)
        shift_scroll_origin(*dh, *dv);
}

void repeating_scroll_proc(ControlHandle control, int16_t part)
{
    play_music(0, 0);
    if (control != G->hScrollControl && control != G->vScrollControl) {
        report_error(4, "repeating_scroll_proc: unrecognized control");
        return;
    }
    int32_t amount;
    switch (part) {
    case inUpButton: amount = ARROW_STEP; break;
    case inDownButton: amount = -ARROW_STEP; break;
    case inPageUp: amount = PAGE_STEP; break;
    case inPageDown: amount = -PAGE_STEP; break;
    case 0: return;
    default:
        report_error(4, "repeating_scroll_proc: Unrecognized control part %hd", part);
        return;
    }
    if (part == inPageUp || part == inPageDown) {
        // The page area repeats at the caret's blink pace; a repeat that
        // comes sooner keeps the bar where it is.
        uint32_t now = TickCount();
        if (now - last_page_scroll < GetCaretTime()) {
            in_music_port([&] { SetCtlValue(control, GetCtlValue(control)); });
            return;
        }
        last_page_scroll = now;
    }
    int32_t dh = control == G->hScrollControl ? amount : 0;
    int32_t dv = control == G->vScrollControl ? amount : 0;
    scroll_music_window(&dh, &dv);
}

void setup_scroll_bars()
{
    if (!MusicWindow)
        return;
    for (ControlHandle bar : {G->vScrollControl, G->hScrollControl}) {
        int32_t range = 0, value = 0;
        in_music_port([&] {
            range = scroll_range(bar);
            HiliteControl(bar, range > 0 ? 0 : 255);
            value = GetCtlValue(bar);
        });
        if (value > range) {
            // The window grew past the page's end: the page follows.
            int32_t back = value - range;
            shift_scroll_origin(bar == G->hScrollControl ? back : 0, bar == G->vScrollControl ? back : 0);
            in_music_port([&] { SetCtlValue(bar, int16_t(range)); });
        }
        in_music_port([&] { SetCtlMax(bar, int16_t(range)); });
    }
}

void reset_music_scroll_bars()
{
    if (!MusicWindow)
        return;
    in_music_port([] {
        SetCtlValue(G->hScrollControl, 0);
        SetCtlValue(G->vScrollControl, 0);
    });
    setup_scroll_bars();
}

void activate_scroll_bars(int16_t on)
{
    if (!MusicWindow)
        return;
    if (on) {
        setup_scroll_bars();
        return;
    }
    in_music_port([] {
        HiliteControl(G->hScrollControl, 255);
        HiliteControl(G->vScrollControl, 255);
    });
}

void draw_MusicWindow_controls(WindowPtr window)
{
    if (!window)
        return;
    if (window != MusicWindow && view_of_window(window) < 0) {
        report_error(4, "Not a MusicWindow in draw_MusicWindow_controls()!");
        return;
    }
    // The bars are platform controls that draw themselves; what is left is
    // the clip of the window's music.
    Rect r = music_rect_of(window);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(window);
    ClipRect(&r);
    SetPort(saved);
}

// Guide lines across the page, set from a click in a ruler: a vertical
// guide from the top ruler, a horizontal one from the left ruler. They are
// kept in page units, so a change of scale leaves them at their place on
// the page, and dragged annotations snap to them.
#include "shell/rulers.h"

#include "engine/screen_map.h"
#include "model/view_state.h"
#include "shell/music_window.h"
#include "shell/shell_services.h"
#include "toolbox/events.h"
#include "toolbox/quickdra.h"

namespace {

// Snapping reaches this many pixels either side of a guide.
constexpr int32_t SNAP_PIXELS = 5;

bool platform_still_down()
{
    return WaitMouseUp();
}

void platform_mouse(Point *pt)
{
    GrafPtr saved;
    GetPort(&saved);
    SetPort(MusicWindow);
    GetMouse(pt);
    SetPort(saved);
}

// The guide of a window position in a ruler, in page units.
void set_guide(int32_t position, bool horizontal)
{
    int32_t &guide = horizontal ? guide_y : guide_x;
    if (position == -1)
        guide = -1;
    else if (horizontal)
        guide = (page_pixels.height + page_origin.v - position) * screen_scale;
    else
        guide = (position - page_origin.h) * screen_scale;
}

void line(int32_t h1, int32_t v1, int32_t h2, int32_t v2)
{
    MoveTo(int16_t(h1), int16_t(v1));
    LineTo(int16_t(h2), int16_t(v2));
}

} // namespace

GuideDragInput guide_drag_input{platform_still_down, platform_mouse};

void xor_guide_line(int32_t x, int32_t y, int16_t on_window)
{
    const Rect music = music_rect();
    if (y >= music.top && y <= music.bottom) {
        if (on_window)
            line(left_ruler_width, y, music.right, y);
        else
            line(0, y - page_origin.v, page_pixels.width, y - page_origin.v);
    }
    if (x >= music.left && x <= music.right) {
        if (on_window)
            line(x, top_ruler_height, x, music.bottom);
        else
            line(x - page_origin.h, 0, x - page_origin.h, page_pixels.height);
    }
}

void draw_guides(int16_t mode)
{
    if (!rulers_drawable())
        return;
    const int32_t half = screen_scale / 2;
    const int32_t x = guide_x == -1 ? -1 : (guide_x + half) / screen_scale + page_origin.h;
    const int32_t y = guide_y == -1 ? -1 : page_pixels.height + page_origin.v - (guide_y + half) / screen_scale;
    if (mode == 0 && x == drawn_guides.x && y == drawn_guides.y)
        return;
    const int16_t on_window = mode != 1;
    xor_drawing_mode(1, on_window);
    PenNormal();
    PenPat(gray);
    PenMode(patXor);
    if (mode != 1)
        xor_guide_line(drawn_guides.x, drawn_guides.y, on_window);
    if (mode != 2) {
        xor_guide_line(x, y, on_window);
        drawn_guides = {x, y};
    } else {
        drawn_guides = {};
    }
    xor_drawing_mode(0, on_window);
}

void track_guide(int32_t position, uint32_t horizontal)
{
    set_guide(position, horizontal != 0);
    draw_guides(0);
    if (position == -1)
        return;
    // The guide follows the mouse until the button is let go.
    while (guide_drag_input.still_down()) {
        Point pt;
        guide_drag_input.mouse(&pt);
        set_guide(horizontal ? pt.v : pt.h, horizontal != 0);
        draw_guides(0);
    }
}

Point snap_to_guides(int32_t x, int32_t y)
{
    const int32_t tolerance = SNAP_PIXELS * screen_scale;
    if (guide_y != -1 && y >= guide_y - tolerance && y <= guide_y + tolerance)
        y = guide_y;
    if (guide_x != -1 && x >= guide_x - tolerance && x <= guide_x + tolerance)
        x = guide_x;
    return {x, y};
}

// Ctrl-drag of a staff up or down: five grey lines follow the mouse,
// inverted into the offscreen page, between the neighbouring staves; on
// release the staff moves by the drag (move_staff).
#include "editing/layout_drags.h"

#include "editing/drag_select.h"
#include "editing/selection.h"
#include "engine/screen_map.h"
#include "midi/midi_services.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/symbol_metrics.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

// Finds the staff under the press, tracks the mouse vertically and passes the final distance to
// move_staff. Tracking works in window pixels and is converted to page units only at the end. The
// grey lines are drawn in exclusive-or mode, so each drawing is paired with a second one at the
// same distance.
constexpr int16_t DRAG_START_DISTANCE = 3;
constexpr int STAFF_LINES = 5;

// A staff's middle line in window pixels.
int32_t window_y(int16_t pstaff)
{
    // Page y grows upwards and window y downwards, so the position is subtracted from the page
    // height. With a height of 1000, an origin of -200 and a middle line at 600 pixels, the result
    // is 200.
    return page_pixels.height + page_origin.v - conv(staff_data[pstaff].scr_ymid);
}

// Returns -1 when the press is more than two line spaces from the closest middle line, that is,
// beyond the outer lines. At 8 pixels a space, 16 is accepted and 17 is not. On a tie the lower
// staff number wins.
int16_t nearest_staff(int32_t v)
{
    int16_t best = -1;
    int32_t best_distance = INT32_MAX;
    for (int16_t k = 0; k < pstaves && k < MAX_STAVES; ++k) {
        const int32_t d = std::abs(v - window_y(k));
        if (d < best_distance) {
            best = k;
            best_distance = d;
        }
    }
    if (best < 0 || best_distance > 2 * conv(staff_data[best].yspace))
        return -1;
    return best;
}

// The staff's five lines moved dy pixels, inverted with a grey pen into
// the offscreen page and copied to the window.
void invert_lines(int16_t pstaff, int32_t dy)
{
    if (!offscreen_bits)
        return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&offscreen_port);
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    PenMode(patXor);
    PenPat(gray);
    const int32_t left = conv(system_left_x(pstaff)), right = conv(system_right_x(pstaff));
    // These are coordinates of the offscreen page, so the window's scroll origin used by window_y
    // plays no part here.
    const int32_t mid = page_py(staff_data[pstaff].scr_ymid) + dy;
    const int32_t space = conv(staff_data[pstaff].yspace);
    for (int i = 0; i < STAFF_LINES; ++i) {
        // i runs from 0 to 4, placing the lines -2 to 2 spaces from the middle one.
        const int32_t y = mid + (i - STAFF_LINES / 2) * space;
        MoveTo(int16_t(left), int16_t(y));
        LineTo(int16_t(right), int16_t(y));
    }
    SetPenState(&pen);
    SetPort(saved);
    offscreen_to_window();
}

} // namespace

int16_t drag_staff(int32_t h, int32_t v, const Rect *bounds)
{
    if (PARTIALLY_FORMATTED)
        return 0;
    const int16_t pstaff = nearest_staff(v);
    if (pstaff < 0)
        return 0;
    const int32_t y = window_y(pstaff);
    // Half the integer range stands for no bound, so that subtracting y below cannot overflow.
    int32_t top = bounds ? bounds->top : INT32_MIN / 2, bottom = bounds ? bounds->bottom : INT32_MAX / 2;
    // A neighbouring staff's middle line takes precedence over the caller's bound on that side.
    if (pstaff > 0)
        top = window_y(int16_t(pstaff - 1));
    if (pstaff + 1 < pstaves)
        bottom = window_y(int16_t(pstaff + 1));
    // Zero stays within the range even if a bound lies on the wrong side of the staff. With y 300,
    // top 220 and bottom 420, the staff can move from -80 to 120.
    const int32_t up = std::min<int32_t>(0, top - y), down = std::max<int32_t>(0, bottom - y);

    bool dragging = false;
    int32_t dy = 0;
    while (drag_input.still_down()) {
        if (is_hearing())
            play_music(0, 0);
        Point mouse;
        drag_input.mouse(&mouse);
        if (!dragging) {
            if (approx_distance(int16_t(h), int16_t(v), int16_t(mouse.h), int16_t(mouse.v)) < DRAG_START_DISTANCE)
                continue;
            // Tested again because the state may have changed since entry. No lines have been
            // drawn yet, so returning here leaves nothing to erase.
            if (PARTIALLY_FORMATTED) {
                report_error(2, "Staff position cannot be changed until the screen is up to date.  (Wait for the "
                                "filled arrow-cursor.)");
                return 0;
            }
            dragging = true;
            // The lines appear at distance 0 first, giving the erase in the first move something
            // to cancel.
            invert_lines(pstaff, dy);
        }
        const int32_t now = std::clamp<int32_t>(mouse.v - v, up, down);
        if (now == dy)
            continue;
        invert_lines(pstaff, dy);
        dy = now;
        invert_lines(pstaff, dy);
    }
    if (!dragging)
        return 0;
    invert_lines(pstaff, dy);
    const int32_t amount = dy * screen_scale;
    if (amount == 0)
        return 0;
    // Opened only for a real move, so a drag back to the start leaves no empty undo group.
    start_undo_group(0);
    return move_staff(pstaff, int16_t(std::clamp<int32_t>(amount, INT16_MIN, INT16_MAX)));
}

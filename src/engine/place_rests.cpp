// The y of the rests of a staff chord: on the middle line, a few staff
// spaces up or down when two voices share the staff, or clear of the notes
// they stand with; then moved for their shape, their staff and the user.
#include "engine/chain_walk.h"
#include "engine/placement.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"
#include "params/symbol_metrics.h"

namespace {

int32_t rest_param(int16_t pindex, Node rest) { return pindex ? xval_int(pindex, rest, nullptr) : 0; }

// A rest drawn with the whole-rest glyph, which hangs below its line.
bool whole_rest_shape(Node rest)
{
    Node d = ntdata_of(rest);
    int shape = d ? int(xrestchar(d)) : 0;
    return shape == 1 || (shape == 0 && xlgval(rest) == 1);
}

void set_y(Node note, int32_t y) { set_xhdy(ntdata_of(note), y); }

} // namespace

void place_rests(Node first, Node last, int16_t staff)
{
    const SDATA &sd = staff_data[staff];
    const int32_t m = sd.ymid, sp = sd.yspace;
    const int32_t o = xval_int(PARAM_STAFF_SPACES_OFFSET_RESTS, first, &sd) * sp;

    if (first == last) {
        Node cd = chord_cd(first);
        if (!cd || !xoppos(cd))
            set_y(first, m);
        else
            set_y(first, stem_dir_of(first) == STEM_UP ? m + o : m - o);
    } else if (xrest(first) && xrest(last)) {
        bool same = xlgval(first) == xlgval(last) && xdots(first) == xdots(last);
        if (same && xdir(first) == STEM_UNSET && xdir(last) == STEM_UNSET) {
            set_y(first, m);
            set_y(last, m);
        } else {
            set_y(first, m - o);
            set_y(last, m + o);
        }
    } else if (xrest(last)) {
        // Above the notes: clear of the top head by the least room.
        Node below = chain_prev(last);
        int32_t y0 = xhdy(ntdata_of(below)) + xval_int(PARAM_NOTE_HEAD_HEIGHT, below, nullptr) +
                     xval_int(PARAM_MIN_SPACE_LEFT_BETWEEN, last, nullptr) +
                     rest_param(rest_descent_param(int(xlgval(last))), last);
        set_y(last, y0 < m + o ? m + o : m + sp * ((y0 - m) / sp));
    } else if (xrest(first)) {
        Node above = chain_next(first);
        int32_t y0 = xhdy(ntdata_of(above)) - xval_int(PARAM_MIN_SPACE_LEFT_BETWEEN, last, nullptr) -
                     rest_param(rest_ascent_param(int(xlgval(first))), first);
        set_y(first, m - o < y0 ? m - o : m - sp * ((m - y0) / sp));
    }

    for (Node n = first; n; n = chain_next(n)) {
        if (xrest(n))
            rest_y_adjust(n, staff);
        if (n == last || ends_staff_chord(n))
            break;
    }
}

void rest_y_adjust(Node rest, int16_t staff)
{
    const SDATA &sd = staff_data[staff];
    Node d = ntdata_of(rest);
    const bool whole = whole_rest_shape(rest);
    int32_t y = xhdy(d);
    if (sd.stype == PIANO_TAB_STAFF) {
        // Onto the key line at or below where it stands (a whole rest hangs
        // from that line).
        int32_t y0 = y + (whole ? sd.yspace : 0);
        int16_t upper_y = 0, upper_w = 0, lower_y = 0, lower_w = 0;
        piano_tab_lines_near_y(int16_t(y0), staff, &upper_y, &upper_w, &lower_y, &lower_w);
        int32_t line = lower_w ? lower_y : upper_w ? upper_y : y0;
        y += line - y0;
    }
    if (xcue(rest) && whole)
        y += sd.yspace - 30;
    if (whole && sd.nlines == 1)
        y -= sd.yspace;
    y += rmove_value(rest, &sd);
    set_xhdy(d, y);
}

// A bar line: its repeat dots, its one to three lines (solid, dashed or a
// short chant rule), the lines that connect it to the staff below, and the
// wings of a winged repeat at the system's outer staves.
#include "engine/staff_items.h"

#include "engine/ge_list.h"
#include "engine/system_drawing.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"

// Works from left to right with x as a cursor: repeat dots before the line, the lines, then repeat
// dots after it, and the final x becomes the layer's measure start. Only the call for layer 0
// handles the whole-measure rests, and it does so for all layers before any measure start is moved
// here.
void plot_bar(int16_t staff, int16_t layer, Node bar, Node owner, int16_t x0, bool connect)
{
    const SDATA &sd = staff_data[staff];
    auto P = [&](int16_t param) { return int(xval_int(param, bar, &sd)); };
    const BarProperties props = bar_properties(bar);
    const bool leftdots = xleftdots(bar) != 0, rightdots = props.rightdots != 0, wings = props.wings != 0;
    const bool on_staff = xnotstaff(bar) == 0;
    int x = x0;

    // Whole-measure rests of this staff lie in the measure ending here.
    if (layer == 0)
        for (int l = 0; l < CHAIN_LAYERS; ++l)
            whole_meas_rest(int16_t(x), staff, l);

    // An invisible bar line ends its measure and draws nothing.
    if (xinvisbar(bar)) {
        // A layer outside the chain range stores nothing; the check keeps the index inside
        // measure_start_x.
        if (layer >= 0 && layer < CHAIN_LAYERS)
            staff_data[staff].measure_start_x[layer] = int16_t(x);
        return;
    }
    // The dots stand at x0 and push the lines to the right. A bar that is not on the staff has no
    // dots and keeps its lines at x0.
    if (leftdots && on_staff) {
        GE_char({.x = x, .y = sd.ymid, .pstaff = staff, .param = BAR_CHAR_PARAM, .code = GP_BAR_CHAR_FIRST}, owner);
        x += P(PARAM_SPACE_GIVEN_WIDTH_REPEAT) + P(PARAM_DIST_BETWEEN_BAR_LINE);
    }
    // Zero dash and gap give a solid line, as plot_line takes either being zero for solid.
    const int dash = xdashed(bar) ? P(PARAM_DASH_LENGTH_DASHED_BAR) : 0;
    const int gap = xdashed(bar) ? P(PARAM_GAP_LENGTH_DASHED_BAR) : 0;
    int y1, y2;
    if (xchant(bar)) {
        y1 = staff_bottom_y(staff, true) + P(PARAM_Y_OFFSET_RULE_CHANT);
        y2 = y1 + P(PARAM_LENGTH_RULE_CHANT_BAR);
    } else {
        y1 = staff_top_y(staff, true);
        y2 = staff_bottom_y(staff, true);
    }

    const int thin = P(PARAM_LINE_WIDTH_BAR_LINES), thick = P(PARAM_LINE_WIDTH_THICKER_LINE);
    // A wide line is drawn rightwards from its x, so a thick line's width is added before the next
    // line, while a thin one's is ignored. With x 100, sep 20 and thick 30, the three lines stand
    // at 100, 120 and 170.
    const int sep = P(PARAM_SEPARATION_BETWEEN_LINES_DOUBLE);
    struct Line {
        int x, width;
    } lines[3];
    int count = 0;
    if (props.double_kind == 0) {
        lines[count++] = {x, thin};
    } else if (wings && leftdots && rightdots) {
        const int x2 = x + sep;
        lines[count++] = {x, thin};
        lines[count++] = {x2, thick};
        lines[count++] = {x2 + sep + thick, thin};
        x = lines[2].x;
    } else {
        // Wings make the line on the side away from the dots thick, whatever double_kind says.
        // Without wings, kind 3 thickens the first line, kind 2 the second, and other nonzero
        // kinds neither.
        const bool first_thick = props.double_kind == 3 || (wings && rightdots);
        const bool second_thick = props.double_kind == 2 || (wings && leftdots);
        lines[count++] = {x, first_thick ? thick : thin};
        lines[count++] = {x + sep + (first_thick ? thick : 0), second_thick ? thick : thin};
        x = lines[1].x;
    }
    // The MAX_STAVES test keeps the lookup of staff + 1 in range.
    const bool connected = connect && !barsep(bar) && staff + 1 < MAX_STAVES;
    for (int i = 0; i < count; ++i) {
        if (on_staff)
            GE_line({.x1 = lines[i].x, .y1 = y1, .ps1 = staff, .x2 = lines[i].x, .y2 = y2, .ps2 = staff,
                     .width = lines[i].width, .dash = dash, .gap = gap, .code = GP_BAR_LINE_FIRST + i},
                    owner);
        // Drawn even when the bar is not on the staff, so such a bar can still join two staves.
        // Codes 3 to 5 stay apart from the staff's own 0 to 2 and the wings' 6 to 9.
        if (connected)
            GE_line({.x1 = lines[i].x, .y1 = y1, .ps1 = staff, .x2 = lines[i].x,
                     .y2 = staff_bottom_y(int16_t(staff + 1), true), .ps2 = staff + 1, .width = lines[i].width,
                     .dash = dash, .gap = gap, .code = GP_BAR_LINE_FIRST + 3 + i},
                    owner);
    }

    if (wings) {
        const int L = P(PARAM_LENGTH_WING_LINES_REPEATS), W = P(PARAM_LINE_WIDTH_WING_LINES);
        const int T = thick - W;
        // Picks the thick line of a double or triple bar: the second when dots precede it,
        // otherwise the first.
        const int wx = leftdots && count > 1 ? lines[1].x : lines[0].x;
        // Each wing is a diagonal overshooting by 2 * W at both ends, which the clip box cuts
        // level. With W 10, L 60, wx 0 and y2 100, the line from (-20, 80) to (80, 180) shows only
        // between y 100 and 160.
        auto wing = [&](int xa, int ya, int xb, int yb, int cy1, int cy2, int code) {
            GE_line({.x1 = xa, .y1 = ya, .ps1 = staff, .x2 = xb, .y2 = yb, .ps2 = staff, .width = W,
                     .clipx1 = wx - 2 * L, .clipy1 = cy1, .clipx2 = wx + 2 * L, .clipy2 = cy2, .code = code},
                    owner);
        };
        if (staff == first_pstaff) {
            if (rightdots)
                wing(wx - 2 * W, y2 - 2 * W, wx + L + 2 * W, y2 + L + 2 * W, y2, y2 + L, GP_BAR_LINE_FIRST + 6);
            if (leftdots)
                wing(wx + T + 2 * W, y2 - 2 * W, wx + T - L - 2 * W, y2 + L + 2 * W, y2, y2 + L,
                     GP_BAR_LINE_FIRST + 7);
        }
        // Not an else: a system of one staff gets wings at both ends.
        if (staff == last_pstaff) {
            if (rightdots)
                wing(wx - 2 * W, y1 + 2 * W, wx + L + 2 * W, y1 - L - 2 * W, y1, y1 - L, GP_BAR_LINE_FIRST + 8);
            if (leftdots)
                wing(wx + T + 2 * W, y1 + 2 * W, wx + T - L - 2 * W, y1 - L - 2 * W, y1, y1 - L,
                     GP_BAR_LINE_FIRST + 9);
        }
    }

    if (rightdots && on_staff) {
        GE_char({.x = x + P(PARAM_DIST_BETWEEN_BAR_LINE), .y = sd.ymid, .pstaff = staff, .param = BAR_CHAR_PARAM,
                 .code = GP_BAR_CHAR_FIRST + 1},
                owner);
        x += P(PARAM_DIST_BETWEEN_BAR_LINE) + P(PARAM_SPACE_GIVEN_WIDTH_REPEAT);
    }
    // Here x is the last line's left edge, or the end of the space given to the dots after it.
    if (layer >= 0 && layer < CHAIN_LAYERS)
        staff_data[staff].measure_start_x[layer] = int16_t(x);
}

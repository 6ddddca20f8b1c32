// The lines of every staff of a system, the line that joins the staves at
// the system's left, and the separator marks between two systems.
#include "documents/header.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "engine/system_drawing.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"
#include "params/symbol_metrics.h"

namespace {

// Goes through the pitches of the staff's range and draws only those for which piano_tab_line_kind
// gives a nonzero value. That value doubles as the line's width, so thicker and thinner lines need
// no table here.
void piano_tab_lines(int16_t s, int left, int right, Node owner)
{
    int lowest, highest;
    piano_tab_pitch_range(s, &lowest, &highest);
    for (int p = lowest; p <= highest; ++p) {
        int w = piano_tab_line_kind(p, s);
        if (!w)
            continue;
        // Half the width comes off so that the line lies centred on its pitch; the division drops
        // the remainder, so a width of 5 shifts it by 2.
        int y = pitch_to_staff_y(p, s) - w / 2;
        GE_line({.x1 = left, .y1 = y, .ps1 = s, .x2 = right, .y2 = y, .ps2 = s, .width = w,
                 .code = GP_PIANO_TAB_LINES},
                owner);
    }
}

// The owner is both the note the lines belong to and the place where the width of each line is
// looked up.
void five_line_staff(int16_t s, int left, int right, Node owner)
{
    // y grows upward on the page: despite its name, staff_bottom_y gives the highest line, and
    // each step down subtracts yspace. With 5 lines and a yspace of 100, a start at 900 ends at
    // 500.
    const SDATA &sd = staff_data[s];
    // Line 1 is the highest line.
    int y = staff_bottom_y(s, false);
    for (int i = 1; i <= sd.nlines; ++i) {
        GE_line({.x1 = left, .y1 = y, .ps1 = s, .x2 = right, .y2 = y, .ps2 = s,
                 .width = staff_line_width(owner, i), .code = GP_STAFF_LINES},
                owner);
        y -= sd.yspace;
    }
}

void system_separators()
{
    // Only a system with another above it on the page is set apart.
    if (!option_word(current_context, OPT_SYSTEM_SEPARATORS) || first_pstaff <= 0)
        return;
    // The marks stand midway between the lowest line of the staff above and the highest line of
    // this one: edges at 700 and 500 give 600.
    int16_t s = first_pstaff;
    int y = (staff_top_y(int16_t(s - 1), false) + staff_bottom_y(s, false)) / 2;
    Node owner = first_chain_note(s);
    GE_char({.x = system_left_x(s), .y = y, .pstaff = s, .param = PARAM_SYSTEM_SEPARATOR_SYMBOL_LEFT,
             .code = GP_SYSTEM_SEPARATOR},
            owner);
    GE_char({.x = system_right_x(s), .y = y, .pstaff = s, .param = PARAM_SYSTEM_SEPARATOR_SYMBOL_RIGHT,
             .code = GP_SYSTEM_SEPARATOR},
            owner);
}

} // namespace

void plot_staff_lines(int16_t right_x)
{
    for (int16_t s = first_pstaff; s <= last_pstaff; ++s) {
        int left = system_left_x(s);
        Node owner = first_chain_note(s);
        if (staff_data[s].stype == PIANO_TAB_STAFF)
            piano_tab_lines(s, left, right_x, owner);
        else
            five_line_staff(s, left, right_x, owner);
        draw_system_bracket(s);
        draw_system_brace(s);
    }
    // The joining line runs from the upper frame edge of the first staff to the lower frame edge
    // of the last, and takes the width of bar lines.
    Node first = first_chain_note(first_pstaff);
    if (xval_int(PARAM_DRAW_LINE_BETWEEN_STAVES, first, nullptr)) {
        int x = system_left_x(first_pstaff);
        GE_line({.x1 = x, .y1 = staff_frame_bottom_y(first_pstaff), .ps1 = first_pstaff, .x2 = x,
                 .y2 = staff_frame_top_y(last_pstaff), .ps2 = last_pstaff,
                 .width = xval_int(PARAM_LINE_WIDTH_BAR_LINES, first, nullptr), .code = GP_SYSTEM_LINE},
                first);
    }
    system_separators();
}

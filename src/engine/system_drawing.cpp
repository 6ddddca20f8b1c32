/*
 * Draws the keyboard at the head of a piano-tablature staff as plain graphic lines: one thick line
 * per black key, a thin outline between neighbouring white keys, and a closing line at the right.
 */
#include "engine/system_drawing.h"

#include "engine/ge_list.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"

void draw_piano_tab_keys(int16_t x, int16_t staff)
{
    Node owner = first_chain_note(staff);
    // A staff number out of range reads its sizes from record 0 instead of past the table.
    const SDATA *s = &staff_data[staff >= 0 && staff < MAX_STAVES ? staff : 0];
    int16_t white = xval_int(PARAM_LENGTH_WHITE_KEYS_START, owner, s);
    // A white key length of 0 means that no keyboard is drawn.
    if (white == 0)
        return;
    int16_t black = xval_int(PARAM_LENGTH_BLACK_KEYS_START, owner, s);
    int16_t outline = xval_int(PARAM_LINE_WIDTH_OUTLINING_WHITE, owner, s);
    int16_t black_width = xval_int(PARAM_LINE_WIDTH_BLACK_KEYS, owner, s);
    int lowest, highest;
    piano_tab_pitch_range(staff, &lowest, &highest);
    auto line = [&](int x1, int y1, int x2, int y2, int width) {
        GE_line({.x1 = x1, .y1 = y1, .ps1 = staff, .x2 = x2, .y2 = y2, .ps2 = staff, .width = width,
                 .code = GP_PIANO_TAB_LINES},
                owner);
    };
    // The range is widened at both ends because the white key test compares each pitch with the
    // one below it.
    for (int p = lowest - 1; p <= highest + 2; ++p) {
        if (piano_tab_line_kind(p, staff)) {
            int y = pitch_to_staff_y(p, staff) - black_width / 2;
            line(x, y, x + black, y, black_width);
        } else if (!piano_tab_line_kind(p - 1, staff)) {
            // Two white keys meet halfway between their places.
            int y = (pitch_to_staff_y(p, staff) + pitch_to_staff_y(p - 1, staff) - outline) / 2;
            line(x, y, x + white, y, outline);
        }
    }
    int right = x + white;
    line(right, staff_frame_top_y(staff), right, staff_frame_bottom_y(staff), outline);
}

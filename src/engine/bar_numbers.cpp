// Bar numbers: one at the start of every system, above its first staff,
// counted over the bar lines of the systems before it.
#include "engine/bar_numbers.h"

#include <cstdio>

#include "documents/header.h"
#include "engine/chain_walk.h"
#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"
#include "params/symbol_metrics.h"

int16_t bar_number_counter = 1;

// Draws the value left in bar_number_counter, so it has to run for a system before
// advance_bar_number counts that system's own bar lines.
void draw_bar_number()
{
    const int16_t staff = first_pstaff;
    Node first = chain_first(staff, 0);
    if (!first)
        return;
    Node bar = findprev_until(BAR, first, 0, 0);
    // Without a preceding bar line the option can suppress the number; with one, only a hidden bar
    // line does.
    if (!bar && option_word(current_context, OPT_NO_BAR_NUMBER_AT_START) != 0)
        return;
    if (bar && xhiden(bar))
        return;
    char text[8];
    std::snprintf(text, sizeof text, "%hd", bar_number_counter);
    ParamChar c = xval_char(PARAM_FONT_BAR_NUMS, first, nullptr);
    GE_string({.x = system_left_x(staff) + xval_int(PARAM_BAR_NUM_X_OFFSET, first, nullptr),
               .y = staff_frame_bottom_y(staff) + xval_int(PARAM_BAR_NUM_Y_OFFSET, first, nullptr),
               .pstaff = staff, .font = OrlanToMacFont(c.font), .charset = c.charset, .size = c.size,
               .style = c.style, .text = text, .code = GP_BAR_NUMBER},
              first);
}

void advance_bar_number()
{
    // The first active voice with a non-empty system does all the counting and the function then
    // returns. Going on to further voices would count their bar lines as well.
    for (int v = 0; v < voice_count; ++v) {
        if (voice_inactive(v) || voice_system_empty(v))
            continue;
        const VDATA &vd = voice_data[v];
        for (Node n = next(vd.sys_start); n && kind(n) != ENDSYST; n = next(n)) {
            if (kind(n) != BAR)
                continue;
            // A restart replaces the count and an unnumbered bar line leaves it alone. From 5, a
            // plain, an unnumbered, a restart at 20 and a plain bar line give 6, 6, 20, 21.
            if (xrestart(n))
                bar_number_counter = int16_t(xrestart_num(n));
            else if (!xunnumbered(n))
                ++bar_number_counter;
        }
        return;
    }
}

// The number of a tuplet drawn at a chord, or centred between the chord and
// the previous chord of the tuplet, outside the chord and the staff.
#include <algorithm>
#include <cstdio>

#include "documents/header.h"
#include "engine/chain_walk.h"
#include "engine/chord_extents.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "engine/marks.h"
#include "engine/page_queries.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/params_services.h"
#include "params/staff_geometry.h"
#include "params/symbol_metrics.h"

namespace {

int16_t P(int16_t param, Node n) { return xval_int(param, n, nullptr); }

bool visible_stem(Node n)
{
    return xlgval(n) > 1 && !xrest(n) && !xnostem(n) && xtabtyp(ntdata_of(n)) != 2;
}

} // namespace

// Find_tup_groups leaves mark 1 on the chord under the middle of the group and mark 2 on the chord
// that passes it. Mark 2 is drawn only when above is nonzero, any other nonzero mark only when
// below is.
void drawtupl(Node n, int16_t s, int above, int below)
{
    Node d = ntdata_of(n);
    Node cd = chord_cd(n);
    // The null tests come first because later ones read d. The xtup_info test lets one note speak
    // for its chord, so the number is not repeated for each head.
    if (!d || !cd || option_word(current_context, OPT_PRINT_TUPLET_NUMBERS) == 0 || xhidet(n) || xtrembeam(n) ||
        staff_data[s].stype == 2 || xgrace(n) || !xtup_info(d))
        return;
    const int mark = int(xtup_mark(cd));
    if (mark == 0 || (mark == 2 && !above) || (mark != 2 && !below))
        return;
    const int dir = int(xstmdir(d));
    // A beamed tuplet's number stands over its beam: on the head side it
    // would name no group the eye can see.
    const bool beamed = dir == 2 ? xupleft(cd) || xupright(cd) : dir == 1 && (xdnleft(cd) || xdnright(cd));
    // 3 - dir swaps 1 and 2: an unforced, unbeamed chord with dir 2 gets side 1, opposite its
    // stem. Direction 3 stays 3 and takes the else branch below.
    const int side = xforced(d) || beamed ? dir : (dir == 3 ? 3 : 3 - dir);
    const int16_t ps = mark_pstaff(n, side, s);
    Node p2cd = NIL;
    Node p2 = NIL;
    if (mark == 2) {
        // Notes without xtup_info, such as other heads of the same chord, are passed over; the
        // staff start ends the search.
        for (p2 = chain_prev(n); p2 && !startstf(p2); p2 = chain_prev(p2))
            if (xtup_info(ntdata_of(p2)))
                break;
        if (!p2 || startstf(p2) || !(p2cd = chord_cd(p2))) {
            report_error(4, "Confusion over previous note in drawtupl()!");
            return;
        }
        if (xuphiy(p2cd) == HIY_UNSET && xdownhiy(p2cd) == HIY_UNSET)
            report_error(4, "Bad pcddata hiy in drawtupl()!");
    }
    auto hiy = [](Node c) { return int(std::max(xuphiy(c), xdownhiy(c))); };
    auto loy = [](Node c) { return int(std::min(xuploy(c), xdownloy(c))); };
    int y;
    if (side == 2) {
        y = mark == 2 ? (hiy(cd) + hiy(p2cd)) / 2 : hiy(cd);
        // The gap is added after the maximum, so it holds from chord or staff alike: extent 300,
        // edge 320 and gap 20 give 340.
        y = std::max(y, int(staff_bottom_y(ps, false))) + P(PARAM_SPACE_LEFT_BETWEEN_NOTE_TUPLET, n);
        raise_hiy(cd, dir, int16_t(y + P(PARAM_SPACE_GIVEN_HEIGHT_TUPLET, n)));
    } else {
        y = mark == 2 ? (loy(cd) + loy(p2cd)) / 2 : loy(cd);
        // The text's y is its lower edge, so its height must come off here too, while side 2 adds
        // it only to the recorded extent.
        y = std::min(y, int(staff_top_y(ps, false))) -
            (P(PARAM_SPACE_LEFT_BETWEEN_NOTE_TUPLET, n) + P(PARAM_SPACE_GIVEN_HEIGHT_TUPLET, n));
        lower_loy(cd, dir, int16_t(y));
    }
    int x = mark == 2 ? (xhdx(d) + xhdx(ntdata_of(p2))) / 2 : xhdx(d);
    x += tuplet_number_xoffset(n, side, side == dir && visible_stem(n));
    char text[8];
    // The signed byte needs at most four characters, as in -128, so the buffer suffices.
    std::snprintf(text, sizeof text, "%hd", int16_t(int8_t(xtupl(n))));
    const ParamChar c = xval_char(PARAM_FONT_TUPLET_NUMS, n, nullptr);
    const int32_t w = char_param_width(c, text);
    GE_string({.x = int(x - w / 2), .y = y, .pstaff = ps, .font = OrlanToMacFont(c.font), .charset = c.charset,
               .size = c.size, .style = c.style, .text = text, .code = GP_TUPLET_NUMBER},
              n);
}

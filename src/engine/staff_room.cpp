// Room between staves. Staves stand at the distances the page gives them,
// but music that reaches far above or below its staff (hands that cross on
// a piano, a high note on a bass staff) would run into the staff next to
// it. Once heads and stem directions are known, each staff that its
// neighbour above reaches into moves down, with every staff after it on
// the page, as far as the page's foot allows.
#include <algorithm>
#include <array>

#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "engine/format_page.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"

namespace {

struct Reach {
    int32_t above = 0, below = 0; // ink beyond the middle line, page units
};

// How far the heads, ledger lines and stems of the staff's notes in this
// system reach above and below its middle line; never less than the staff.
Reach staff_reach(int16_t k)
{
    const SDATA &sd = staff_data[k];
    Reach r{staff_bottom_y(k, true) - sd.ymid, sd.ymid - staff_top_y(k, true)};
    const int32_t half_head = sd.yspace / 2;
    for (int layer = 0; layer < CHAIN_LAYERS; ++layer)
        for (Node n = chain_first(k, layer); n; n = chain_next(n)) {
            // Rests have no place yet and stand inside the staff; notes
            // beamed across to the next staff are drawn there.
            if (xrest(n) || xbstem(n))
                continue;
            int32_t y = xhdy(ntdata_of(n)) - sd.ymid, top = y + half_head, bottom = y - half_head;
            if (xlgval(n) >= 2) {
                int32_t stem = xval_int(PARAM_NORMAL_LENGTH_NOTE_STEMS, n, nullptr);
                // Beams stand clear of the heads, one under another for
                // every value shorter than an eighth.
                if (int beams = int(xlgval(n)) - 3; beams > 0)
                    stem = std::max(stem, xval_int(PARAM_MIN_DIST_HEADS_UNDER, n, nullptr) +
                                              (beams - 1) * xval_int(PARAM_OFFSET_BETWEEN_SUCCESSIVE_BEAMS, n, nullptr) +
                                              xval_int(PARAM_STEM_CONNECTION_BEAM_LINE, n, nullptr));
                if (stmdir(n) == STEM_UP)
                    top = std::max(top, y + stem);
                else if (stmdir(n) == STEM_DOWN)
                    bottom = std::min(bottom, y - stem);
            }
            r.above = std::max(r.above, top);
            r.below = std::max(r.below, -bottom);
        }
    return r;
}

// What each staff's music reaches below it, kept from system to system of
// the page so that the next system keeps clear of the one above.
std::array<int32_t, MAX_STAVES> reach_below{};

// Moves staff k and every staff after it on the page down by dy, taking
// the heads already placed on this system's staves with them.
void move_staves_down(int16_t k, int32_t dy)
{
    for (int16_t s = k; s < pstaves; ++s) {
        staff_data[s].ymid = int16_t(staff_data[s].ymid - dy);
        if (s > last_pstaff)
            continue;
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer)
            for (Node n = chain_first(s, layer); n; n = chain_next(n))
                if (!xrest(n))
                    set_xhdy(ntdata_of(n), int16_t(xhdy(ntdata_of(n)) - dy));
    }
}

} // namespace

int16_t make_staff_room()
{
    for (int16_t k = first_pstaff; k <= last_pstaff; ++k) {
        if (format_poll())
            return 0;
        Reach r = staff_reach(k);
        // Staves laid on one another (no distance asked for) stay so.
        if (k > 0 && staff_data[k - 1].ymid > staff_data[k].ymid) {
            // A clear staff space between the ink of the two staves.
            int32_t clear = std::max(staff_data[k - 1].yspace, staff_data[k].yspace);
            int32_t need = reach_below[k - 1] + r.above + clear;
            int32_t have = staff_data[k - 1].ymid - staff_data[k].ymid;
            // Page positions keep to the page's 10-unit grid.
            int32_t dy = (need - have + 9) / 10 * 10;
            dy = std::min<int32_t>(dy, staff_data[pstaves - 1].ymid - lowest_staff_y());
            if (dy > 0)
                move_staves_down(k, dy);
        }
        reach_below[k] = r.below;
    }
    return 1;
}

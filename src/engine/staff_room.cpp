// Room between staves. Staves stand at the distances the page gives them,
// but music that reaches far above or below its staff (hands that cross on
// a piano, a high note on a bass staff) would run into the staff next to
// it. Once heads and stem directions are known, each staff that its
// neighbour above reaches into moves down, with every staff after it on
// the page, as far as the page's foot allows; past that, the staves above
// it in its system move up into what the system above leaves free.
#include <algorithm>
#include <array>

#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "engine/format_page.h"
#include "engine/staff_room.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"

namespace {

struct Reach {
    int32_t above = 0, below = 0; // ink beyond the middle line, page units
};

// Stem lengths by note value, read once a staff at its first note: the
// estimate needs no more than the staff's own sizes. Beams stand clear of
// the heads, one under another for every value shorter than an eighth.
struct StemLengths {
    std::array<int32_t, 16> by_value{};
    explicit StemLengths(Node at)
    {
        const int32_t normal = xval_int(PARAM_NORMAL_LENGTH_NOTE_STEMS, at, nullptr),
                      clear = xval_int(PARAM_MIN_DIST_HEADS_UNDER, at, nullptr),
                      apart = xval_int(PARAM_OFFSET_BETWEEN_SUCCESSIVE_BEAMS, at, nullptr),
                      width = xval_int(PARAM_STEM_CONNECTION_BEAM_LINE, at, nullptr);
        for (int v = 2; v < int(by_value.size()); ++v)
            by_value[size_t(v)] = v > 3 ? std::max(normal, clear + (v - 4) * apart + width) : normal;
    }
};

// How far the heads, ledger lines and stems of the staff's notes in this
// system reach above and below its middle line; never less than the staff.
Reach staff_reach(int16_t k)
{
    const SDATA &sd = staff_data[k];
    Reach r{staff_bottom_y(k, true) - sd.ymid, sd.ymid - staff_top_y(k, true)};
    const int32_t half_head = sd.yspace / 2;
    Node first = chain_first(k, 0);
    for (int layer = 1; !first && layer < CHAIN_LAYERS; ++layer)
        first = chain_first(k, layer);
    if (!first)
        return r;
    const StemLengths stems(first);
    for (int layer = 0; layer < CHAIN_LAYERS; ++layer)
        for (Node n = chain_first(k, layer); n; n = chain_next(n)) {
            // Rests have no place yet and stand inside the staff; notes
            // beamed across to the next staff are drawn there.
            if (xrest(n) || xbstem(n))
                continue;
            Node d = ntdata_of(n);
            const int32_t y = xhdy(d) - sd.ymid, stem = stems.by_value[xlgval(n) & 15];
            const int dir = int(xstmdir(d));
            r.above = std::max(r.above, y + (dir == STEM_UP ? std::max(stem, half_head) : half_head));
            r.below = std::max(r.below, -y + (dir == STEM_DOWN ? std::max(stem, half_head) : half_head));
        }
    return r;
}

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

// Moves the staves first..last of this system up by dy, with their heads.
void move_staves_up(int16_t first, int16_t last, int32_t dy)
{
    for (int16_t s = first; s <= last; ++s) {
        staff_data[s].ymid = int16_t(staff_data[s].ymid + dy);
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer)
            for (Node n = chain_first(s, layer); n; n = chain_next(n))
                if (!xrest(n))
                    set_xhdy(ntdata_of(n), int16_t(xhdy(ntdata_of(n)) + dy));
    }
}

// How far staff k must move down to keep a staff space clear of the ink of
// the staff above it, on the page's 10-unit grid; 0 for staves laid on one
// another (no distance asked for) and for the page's first staff.
int32_t room_wanted(int16_t k, int32_t reach_above)
{
    if (k == 0 || staff_data[k - 1].ymid <= staff_data[k].ymid)
        return 0;
    int32_t clear = std::max(staff_data[k - 1].yspace, staff_data[k].yspace);
    int32_t need = staff_reach_below[size_t(k - 1)] + reach_above + clear;
    int32_t have = staff_data[k - 1].ymid - staff_data[k].ymid;
    return std::max<int32_t>(0, (need - have + 9) / 10 * 10);
}

// How far this system's first staff, whose music reaches reach_above over
// its middle line, may move up and still keep a staff space clear of the
// system above; 0 on the page's first system (its header stands above).
int32_t room_over_system(int32_t reach_above)
{
    const int16_t k = first_pstaff;
    if (k == 0 || staff_data[k - 1].ymid <= staff_data[k].ymid)
        return 0;
    const int32_t clear = std::max(staff_data[k - 1].yspace, staff_data[k].yspace);
    const int32_t spare = staff_data[k - 1].ymid - staff_data[k].ymid - staff_reach_below[size_t(k - 1)] -
                          reach_above - clear;
    return std::max<int32_t>(0, spare / 10 * 10);
}

} // namespace

std::array<int32_t, MAX_STAVES> staff_reach_below{};

int32_t staff_room_needed(int16_t k, int32_t reach_above)
{
    return std::min<int32_t>(room_wanted(k, reach_above),
                             std::max<int32_t>(0, staff_data[pstaves - 1].ymid - lowest_staff_y()));
}

int16_t make_staff_room()
{
    Reach first_reach;
    for (int16_t k = first_pstaff; k <= last_pstaff; ++k) {
        if (format_poll())
            return 0;
        Reach r = staff_reach(k);
        if (k == first_pstaff)
            first_reach = r;
        const int32_t wanted = room_wanted(k, r.above);
        const int32_t dy = staff_room_needed(k, r.above);
        if (dy)
            move_staves_down(k, dy);
        // A page whose foot holds no more: the staves above this one in
        // its system (the other staff of a piano, say) move up instead,
        // into what the system above leaves free, so that the music of one
        // staff stays off the lines of the next.
        if (wanted > dy && k > first_pstaff)
            if (const int32_t up = std::min(wanted - dy, room_over_system(first_reach.above)); up > 0)
                move_staves_up(first_pstaff, int16_t(k - 1), up);
        staff_reach_below[size_t(k)] = r.below;
    }
    return 1;
}

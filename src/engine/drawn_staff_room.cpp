// Room between systems, once drawn. The room made before spacing counts
// stems and beams at their usual length, but how steeply a beam slopes is
// known only once the chords have their places, and a steep beam runs on
// past its highest or lowest note. After drawing, each chord knows how far
// its ink reaches. A system whose top staff now reaches into the system
// above moves down with everything drawn on it, and the next system keeps
// clear of what this one's staves reach below.
#include <algorithm>

#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "engine/staff_room.h"
#include "model/fields.h"
#include "model/layout_records.h"

namespace {

struct Reach {
    int32_t above = 0, below = 0; // drawn ink beyond the middle line, page units
};

// The chord record of a chain note that ends its staff chord, NIL when the
// chord has none.
Node chord_record(Node n)
{
    if (!ends_staff_chord(n))
        return NIL;
    Node d = ntdata_of(n);
    Node cd = d ? next(d) : NIL;
    return cd && kind(cd) == CDDATA ? cd : NIL;
}

// How far the drawn chords of staff k reach above and below its middle
// line. Chords with notes drawn on the next staff belong to both staves'
// music and are left to the room made before spacing.
Reach drawn_reach(int16_t k)
{
    const int32_t mid = staff_data[k].ymid;
    Reach r;
    for (int layer = 0; layer < CHAIN_LAYERS; ++layer) {
        bool across = false;
        for (Node n = chain_first(k, layer); n; n = chain_next(n)) {
            across = across || xbstem(n);
            if (!ends_staff_chord(n))
                continue;
            Node cd = chord_record(n);
            if (cd && !across) {
                const int32_t hi = std::max(xuphiy(cd), xdownhiy(cd)), lo = std::min(xuploy(cd), xdownloy(cd));
                if (hi != HIY_UNSET)
                    r.above = std::max(r.above, hi - mid);
                if (lo != LOY_UNSET)
                    r.below = std::max(r.below, mid - lo);
            }
            across = false;
        }
    }
    return r;
}

// A chord's kept extent moves with it; one still unset stays so.
void move_set(Node cd, int32_t (*get)(Node), void (*set)(Node, int32_t), int32_t unset, int32_t dy)
{
    if (get(cd) != unset)
        set(cd, get(cd) - dy);
}

// Moves the system, drawn as it is, and every staff after it on the page
// down by dy: its staves, its notes and rests, the ink its chords keep and
// its elements.
void move_drawn_system_down(int32_t dy)
{
    for (int16_t s = first_pstaff; s < pstaves; ++s)
        staff_data[s].ymid = int16_t(staff_data[s].ymid - dy);
    for (int16_t s = first_pstaff; s <= last_pstaff; ++s) {
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer)
            for (Node n = chain_first(s, layer); n; n = chain_next(n)) {
                set_xhdy(ntdata_of(n), int16_t(xhdy(ntdata_of(n)) - dy));
                if (Node cd = chord_record(n)) {
                    move_set(cd, xuphiy, set_xuphiy, HIY_UNSET, dy);
                    move_set(cd, xdownhiy, set_xdownhiy, HIY_UNSET, dy);
                    move_set(cd, xprehiy, set_xprehiy, HIY_UNSET, dy);
                    move_set(cd, xuploy, set_xuploy, LOY_UNSET, dy);
                    move_set(cd, xdownloy, set_xdownloy, LOY_UNSET, dy);
                    move_set(cd, xpreloy, set_xpreloy, LOY_UNSET, dy);
                }
            }
        GEyrelocate(s, int16_t(dy));
    }
}

} // namespace

int16_t keep_drawn_systems_apart()
{
    if (format_poll())
        return 0;
    Reach reach[MAX_STAVES];
    for (int16_t k = first_pstaff; k <= last_pstaff; ++k)
        reach[k] = drawn_reach(k);
    if (int32_t dy = staff_room_needed(first_pstaff, reach[first_pstaff].above))
        move_drawn_system_down(dy);
    for (int16_t k = first_pstaff; k <= last_pstaff; ++k)
        staff_reach_below[size_t(k)] = std::max(staff_reach_below[size_t(k)], reach[k].below);
    return 1;
}

// One staff chord placed at the spacing pass's current x: its cross-staff
// notes moved to the neighbouring staff, its stem groups' heads set and
// shifted apart where they touch, its accidentals and rests placed, and its
// left edge returned for the least distance to the previous chord.
#include <cstdlib>

#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "engine/engine_services.h"
#include "engine/page_units.h"
#include "engine/placement.h"
#include "model/durations.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/param_table.h"
#include "params/symbol_metrics.h"

namespace {

// A stem group: first..last of one stem direction.
struct Group {
    Node first = NIL, last = NIL;
    bool up = false;
};

template <typename F> void each_note(const Group &g, F f)
{
    for (Node n = g.first; n; n = chain_next(n)) {
        f(n);
        if (n == g.last || ends_staff_chord(n))
            break;
    }
}

int16_t y_of(Node note) { return xhdy(ntdata_of(note)); }
int dots(Node note) { return int(xdots(note)); }

// Within a stem group every note has the duration of the group's first
// note; rests are exempt. Pruning keeps notes within TIME_TOLERANCE of one
// reference, so two kept notes (unusual tuplets round apart) may differ by
// twice that.
void check_durations(const Group &g)
{
    int32_t want = -1;
    each_note(g, [&](Node n) {
        if (xrest(n))
            return;
        int32_t d = durashn(n, 0);
        if (want < 0)
            want = d;
        else if (std::abs(d - want) > 2 * TIME_TOLERANCE)
            report_error(4, "placecd note length error; noteptr %lx", static_cast<unsigned long>(node_number(n)));
    });
}

// The clef in force on staff k where this chord stands: that of k's chord at
// its current position in the layer, or of the chord after it when that one
// sounds with this chord.
int clef_on(int16_t k, int16_t layer, int32_t time)
{
    Node at = staff_data[k].pcur[layer];
    Node cd = at ? chord_cd(at) : NIL;
    Node after = at ? chain_next(chord_last(at)) : NIL;
    Node after_cd2 = after ? chord_cd2(after) : NIL;
    if (after_cd2 && std::abs(int32_t(xswholec(after_cd2)) - time) <= 50)
        cd = back(after_cd2);
    return cd ? int(xcdclef(cd)) : 0;
}

// Notes of a group marked to be drawn on the neighbouring staff k (when
// there is one) get their y there. Returns whether any moved.
bool cross_staff(const Group &g, int16_t k, bool exists, int16_t layer, int32_t time)
{
    bool any = false;
    each_note(g, [&](Node n) {
        Node d = ntdata_of(n);
        if (!exists || !xbstem(n) || xrest(n)) {
            set_xother_staff(d, 0);
            return;
        }
        const SDATA &sd = staff_data[k];
        int clef = clef_on(k, layer, time);
        set_xother_staff(d, 1);
        set_xhdy(d, int16_t(staff_step_y(n, k, int(xmod7(n)), sd.ymid, sd.yspace) + clef_yoffset(clef, n, k)));
        any = true;
    });
    return any;
}

int32_t dot_room(Node note)
{
    switch (dots(note)) {
    case 1: return xval_int(PARAM_SPACE_GIVEN_WIDTH_DOT, note, nullptr) +
                   xval_int(PARAM_SPACE_LEFT_BETWEEN_NOTE_DOT, note, nullptr);
    case 2: return xval_int(PARAM_SPACE_GIVEN_WIDTH_DOUBLE, note, nullptr) +
                   xval_int(PARAM_SPACE_LEFT_BETWEEN_NOTE_DOT, note, nullptr);
    default: return 0;
    }
}

// How far apart touching groups go: positive puts the up-stem group left of
// the down-stem group, negative to its right; u is the lowest up-stem note
// and d the highest down-stem note.
int32_t group_offset(Node u, Node d, bool up_cluster)
{
    const int32_t full = xval_int(PARAM_X_OFFSET_COMPLETE_OVERLAP, u, nullptr);
    const int32_t half = xval_int(PARAM_X_OFFSET_HALF_STEP, u, nullptr);
    const int uy = y_of(u), dy = y_of(d);
    const int ul = int(xlgval(u)), dl = int(xlgval(d));
    const bool same_dots = dots(u) == dots(d);
    const bool u_dotted_only = dots(u) && !dots(d);
    int32_t off;
    if (uy == dy) {
        if (same_dots && ((ul == 2 && dl == 2) || (ul >= 3 && dl >= 3)))
            off = 0;
        else
            off = u_dotted_only || up_cluster ? -full : full;
    } else if (uy > dy) {
        off = !dots(u) || dots(d) ? half : -half;
    } else if (ul < 2 && dl < 2) {
        off = 0;
    } else {
        off = u_dotted_only || up_cluster ? -full : full;
    }
    if (off > 0)
        off += dot_room(u);
    else if (off < 0)
        off -= dot_room(d);
    return off;
}

void shift_heads(const Group &g, int32_t by)
{
    each_note(g, [&](Node n) {
        Node d = ntdata_of(n);
        set_xhdx(d, int32_t(xhdx(d)) + by);
    });
}

} // namespace

int16_t placecd(Node first, int16_t staff, int16_t layer)
{
    const SDATA &sd = staff_data[staff];
    // A packed system wider than 16 bits saturates rather than wrapping to
    // the far left; justification compresses it back onto the line.
    const int16_t x = sat16(int64_t(curxloc));
    Node last = chord_last(first);
    const int32_t time = chord_time(first);

    // Two stem groups when the ends differ in direction: the down-stem group
    // first.
    Group groups[2];
    int count = 1;
    groups[0] = {first, last, stem_dir_of(first) == STEM_UP};
    Node u = NIL, d = NIL;
    if (stem_dir_of(first) != stem_dir_of(last)) {
        Node split = first;
        while (split != last && stem_dir_of(split) == stem_dir_of(first))
            split = chain_next(split);
        groups[0].last = chain_prev(split);
        groups[1] = {split, last, stem_dir_of(split) == STEM_UP};
        count = 2;
        if (stem_dir_of(first) == STEM_UP)
            report_error(4, "bad chord stdirs in placecd: first %lx, last %lx",
                         static_cast<unsigned long>(node_number(first)), static_cast<unsigned long>(node_number(last)));
        else
            u = split, d = groups[0].last;
    }
    const bool touching = u && y_of(u) < y_of(d) + sd.yspace && !xrest(u) && !xrest(d);

    for (int i = 0; i < count; ++i)
        check_durations(groups[i]);

    bool up_moved = false, down_moved = false;
    for (int i = 0; i < count; ++i) {
        const Group &g = groups[i];
        bool moved = g.up ? cross_staff(g, int16_t(staff - 1), staff > first_pstaff, layer, time)
                          : cross_staff(g, int16_t(staff + 1), staff < last_pstaff, layer, time);
        (g.up ? up_moved : down_moved) |= moved;
    }
    if (Node cd = chord_cd(first)) {
        if (up_moved)
            set_xupbstem(cd, 1);
        if (down_moved)
            set_xdnbstem(cd, 1);
    }

    bool up_cluster = false, down_cluster = false;
    for (int i = 0; i < count; ++i)
        (groups[i].up ? up_cluster : down_cluster) |= place_noteheads(groups[i].first, groups[i].last, x, staff) != 0;

    int32_t off = 0;
    if (touching) {
        off = group_offset(u, d, up_cluster);
        shift_heads(groups[0], off / 2);
        shift_heads(groups[1], -(off / 2));
    }

    int32_t accidentals = place_accidentals(first, last, staff, layer, touching, down_cluster, int16_t(off));
    if (xrest(first) || xrest(last))
        place_rests(first, last, staff);

    int32_t left = x;
    if (down_cluster)
        left -= hdw(first, false) + xval_int(PARAM_STEM_LINE_WIDTH, first, nullptr);
    if (off)
        left -= std::abs(off) / 2;

    if (accidentals < x) {
        accidentals += xgrace(last) ? xval_int(PARAM_MIN_SPACE_BETWEEN_GRACE_NOTE_NEXT_CHORD, first, nullptr) -
                                          xval_int(PARAM_MIN_SPACE_BETWEEN_GRACE_NOTE_NEXT_NOTE, first, nullptr)
                                    : xval_int(PARAM_MIN_SPACE_BETWEEN_NORMAL_NOTE_NEXT, first, nullptr) -
                                          xval_int(PARAM_MIN_SPACE_BETWEEN_NORMAL_NOTE_NOTE, first, nullptr);
        if (accidentals < left) {
            // The multiplier takes part only where the user changed it.
            if (param_array[PARAM_MULT_EXTRA_SPACE_BETWEEN].changed)
                left = int32_t(double(left) -
                               double(xval_float(PARAM_MULT_EXTRA_SPACE_BETWEEN, first)) * double(left - accidentals));
            else
                left = accidentals;
        }
    }

    int16_t lyric_left = 30000, lyric_right = -30000;
    lyrlth(first, -30000, -30000, &lyric_left, &lyric_right);
    // 30000 is "no lyric", not an edge: a column that far right keeps its x.
    if (lyric_left != 30000 && lyric_left < left)
        left = lyric_left;
    return sat16(int64_t(left)); // a column past 16 bits stays at the far right
}

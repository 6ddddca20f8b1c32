// Stem directions of the beam groups relink left open: a group continuing
// over a hand switch points towards the other staff, a group continuing a
// beam from the previous system keeps its side, and any other group stems
// away from the side of the middle line its notes lean to. Grace notes
// follow the note they lead to.
#include <algorithm>
#include <climits>
#include <vector>

#include "engine/beams.h"
#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "engine/format_page.h"
#include "model/chords.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

namespace {


bool taken_up(Node n, bool grace_sweep)
{
    Node d = ntdata_of(n);
    return (!xforced(d) || xtmpdir(d)) && (xgrace(n) != 0) == grace_sweep;
}

// The group from start along its beam to the note that ends it. The buffer
// is reused from group to group: a page has thousands of groups, and
// allocating for each cost more than finding its notes.
const std::vector<Node> &beam_group(Node start)
{
    static std::vector<Node> group;
    group.assign(1, start);
    Node n = start;
    // A group never holds more notes than the pool; the bound only stops a
    // damaged, cyclic chain.
    while (!has_end(n) && group.size() < (1u << 20)) {
        int16_t direction = STEM_UNSET;
        Node nx = beam_next(n, &direction);
        if (!nx) {
            report_error(4, "setstdir: xendbeam inconsistency");
            break;
        }
        if (direction != STEM_UNSET) {
            report_error(4, "setstdir: missing xendbeam before LHRH");
            break;
        }
        // A grace chord may hold a note whose stem was set by hand next to
        // one whose direction is still open; the group then follows the
        // hand-set note (hand_set_member).
        if (is_forced(nx) && !xtmpdir(ntdata_of(nx)) && !(xgrace(nx) && xtmpdir(ntdata_of(start))))
            report_error(4, "Confusion about forced stdirs in setstdir: startbeam %lx, beam_next %lx, temp %lx",
                         (unsigned long)node_number(start), (unsigned long)node_number(nx),
                         (unsigned long)xtmpdir(ntdata_of(nx)));
        group.push_back(nx);
        n = nx;
    }
    if (xgrace(start) != xgrace(group.back()))
        report_error(4, "grace logic error in setstdir");
    return group;
}

// The first note whose stem was set by hand on a stem of a grace group
// whose direction is otherwise still open: a stem points one way only. The
// hand-set note need not be a member: sorted in front of the open note in
// its chord, it is not taken up and starts no group, and the open note
// must still follow it, or the chord's stem splits and the part left
// behind has no beam end.
Node hand_set_member(const std::vector<Node> &group)
{
    if (!xtmpdir(ntdata_of(group.front())))
        return NIL;
    for (Node n : group) {
        Node first, last;
        stem_chord(n, &first, &last);
        for (Node m = first;; m = chain_next(m)) {
            if (xgrace(m) && is_forced(m) && !xtmpdir(ntdata_of(m)))
                return m;
            if (m == last)
                break;
        }
    }
    return NIL;
}

int group_direction(const std::vector<Node> &group, int16_t staff, bool *fixed)
{
    Node start = group.front(), end = group.back();
    int dir = STEM_UNSET;
    Node first, last;
    stem_chord(start, &first, &last);
    if (int16_t s = precedingLHRH(first, last, nullptr); s != STEM_UNSET) {
        dir = 3 - s;
        *fixed = true;
    }
    stem_chord(end, &first, &last);
    if (int16_t s = followingLHRH(first, last); s != STEM_UNSET) {
        dir = 3 - s;
        *fixed = true;
    }
    if (dir == STEM_UNSET && chord_time(end) == 0) {
        int voice = int(xvoice(start));
        if (sysbeam_get(voice, STEM_UP))
            dir = STEM_UP;
        else if (sysbeam_get(voice, STEM_DOWN))
            dir = STEM_DOWN;
    }
    if (dir != STEM_UNSET)
        return dir;
    int lo = INT_MAX, hi = INT_MIN;
    for (Node n : group) {
        if (xrest(n))
            continue;
        int y = xhdy(ntdata_of(n));
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    if (lo == INT_MAX)
        return STEM_DOWN;
    int mid = staff_data[staff].ymid;
    int head = xval_int(PARAM_NOTE_HEAD_HEIGHT, start, &staff_data[staff]);
    return hi + head - mid < mid - lo ? STEM_UP : STEM_DOWN;
}

} // namespace

int16_t grace_stmdir(Node note)
{
    if (!xgrace(note))
        report_error(4, "Setstdir: bad call of grace_stmdir");
    for (Node n = chain_next(note); n; n = chain_next(n)) {
        if (xgrace(n))
            continue;
        return stmdir(n) == stmdir(chord_last(n)) ? int16_t(STEM_UP) : int16_t(stmdir(note));
    }
    return xtmpdir(ntdata_of(note)) ? int16_t(stmdir(note)) : int16_t(STEM_UP);
}

int16_t setstdir()
{
    for (int16_t k = first_pstaff; k <= last_pstaff; ++k) {
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer) {
            for (bool grace_sweep : {false, true}) {
                for (Node n = chain_first(k, layer); n;) {
                    if (format_poll())
                        return 0;
                    if (!taken_up(n, grace_sweep)) {
                        n = chain_next(n);
                        continue;
                    }
                    const std::vector<Node> &group = beam_group(n);
                    bool fixed = false;
                    int dir = STEM_UNSET;
                    if (!grace_sweep)
                        dir = group_direction(group, k, &fixed);
                    else if (Node hand = hand_set_member(group))
                        dir = int(stmdir(hand));
                    else
                        dir = grace_stmdir(n);
                    if (dir == STEM_UNSET)
                        report_error(4, "curstdir logic error in setstdir");
                    for (Node m : group) {
                        Node d = ntdata_of(m);
                        set_xstmdir(d, uint32_t(dir));
                        set_xtmpdir(d, 0);
                        if (fixed)
                            set_xforced(d, 1);
                    }
                    n = chain_next(group.back());
                }
            }
        }
    }
    return 1;
}

// Tuplet groups of every chain: runs of tuplet notes without gaps, closed
// where their total fills a whole number of the tuplet's unit. The group's
// first and last chords are marked, and the chord under the middle of the
// group carries the number (or the number stands before the chord that
// passes the middle).
#include <algorithm>
#include <cstdlib>

#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "engine/format_page.h"
#include "model/durations.h"

namespace {

// A tuplet factor of 0 or below (the byte is signed) means no tuplet.
int tuplet_of(Node note)
{
    int t = int8_t(xtupl(note));
    return t <= 0 ? 1 : t;
}

struct Group {
    Node start = NIL;
    bool ended = false;
    int64_t unit = 0, sum = 0;
};

// One visit per stem side of a chord: at its last note of that side.
bool visited(Node note)
{
    if (ends_staff_chord(note))
        return true;
    Node nx = chain_next(note);
    return !nx || stmdir(nx) != stmdir(note);
}

void place_number(const Group &g, Node end)
{
    int64_t half = g.sum / 2, acc = 0;
    for (Node n = g.start; n; n = chain_next(n)) {
        if (xtup_info(ntdata_of(n))) {
            int64_t dur = durashn(n, 0);
            int64_t c = acc + dur / 2;
            Node cd = chord_cd(n);
            if (std::llabs(c - half) <= TIME_TOLERANCE) {
                if (cd)
                    set_xtup_mark(cd, 1);
                return;
            }
            if (c > half + TIME_TOLERANCE) {
                if (cd)
                    set_xtup_mark(cd, 2);
                return;
            }
            acc += dur;
        }
        if (n == end)
            return;
    }
}

} // namespace

int16_t find_tup_groups()
{
    for (int16_t k = first_pstaff; k <= last_pstaff; ++k) {
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer) {
            Group g;
            for (Node n = chain_first(k, layer); n; n = chain_next(n)) {
                if (format_poll())
                    return 0;
                Node d = ntdata_of(n);
                set_xtup_info(d, 0);
                // A grace note lasts nothing: it could never close a group.
                if (!visited(n) || xgrace(n))
                    continue;
                Node cd = chord_cd(n);
                if (!cd)
                    continue;
                int tupl = tuplet_of(n);
                int64_t dur = durashn(n, 0);
                if (!g.start && tupl != 1) {
                    g = Group{n, false, tupl * dur, dur};
                    set_xtup_info(d, 1);
                    set_xtup_start(cd, 1);
                    set_xtup_end(cd, 0);
                    set_xtup_mark(cd, 0);
                } else if (g.start && !g.ended && tupl != 1) {
                    int64_t gap = g.sum + chord_time(g.start) - chord_time(n);
                    if (std::llabs(gap) <= TIME_TOLERANCE) {
                        int64_t u = tupl * dur;
                        if (u < g.unit - TIME_TOLERANCE)
                            g.unit = u;
                        g.sum += dur;
                        set_xtup_info(d, 1);
                        set_xtup_start(cd, 0);
                        set_xtup_end(cd, 0);
                        set_xtup_mark(cd, 0);
                        if (count_if_multiple(int32_t(std::min<int64_t>(g.sum, INT32_MAX)),
                                              int32_t(std::min<int64_t>(g.unit, INT32_MAX))) != 0) {
                            set_xtup_end(cd, 1);
                            g.ended = true;
                        }
                    }
                }
                if (g.start && g.ended && ends_staff_chord(n)) {
                    place_number(g, n);
                    g = Group{};
                }
            }
            if (g.start && !g.ended)
                if (Node cd = chord_cd(g.start))
                    set_xtup_start(cd, 0);
        }
    }
    return 1;
}

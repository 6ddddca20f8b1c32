// Taking notes of other durations out of printed chords: within each side
// of a staff chord the shortest value is drawn, and a longer note (or a
// rest beside notes) leaves the chain, handing its beam end on.
#include <cstdlib>
#include <vector>

#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "engine/format_page.h"
#include "model/durations.h"

namespace {

bool differs(int64_t a, int64_t b) { return std::llabs(a - b) > TIME_TOLERANCE; }

void prune_group(const std::vector<Node> &group)
{
    int64_t ref = durashn(group[0], 0);
    bool unequal = xrest(group[0]) && group.size() > 1;
    for (size_t i = 1; i < group.size(); ++i) {
        int64_t d = durashn(group[i], 0);
        unequal = unequal || differs(d, ref);
        if (d < ref - TIME_TOLERANCE)
            ref = d;
    }
    if (!unequal)
        return;
    bool notes = false;
    for (Node n : group)
        notes = notes || (!xrest(n) && !differs(durashn(n, 0), ref));
    // Rests alone on a side (two grace rests of one chord, say) keep only
    // the first: one side of a chord draws one rest.
    bool beam_end = false;
    Node kept = NIL;
    for (Node n : group) {
        if (differs(durashn(n, 0), ref) || (xrest(n) && (notes || kept))) {
            beam_end = beam_end || has_end(n);
            removestf(n);
        } else {
            kept = n;
        }
    }
    if (beam_end && kept) {
        set_xendbeam(ntdata_of(kept), 1);
        set_xtmpbeam(ntdata_of(kept), 1);
    }
}

} // namespace

int16_t prune()
{
    for (int16_t k = first_pstaff; k <= last_pstaff; ++k) {
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer) {
            for (Node first = chain_first(k, layer); first;) {
                if (format_poll())
                    return 0;
                Node last = chord_last(first);
                Node after = chain_next(last);
                // Reused from chord to chord: a page has thousands of them,
                // and allocating for each cost more than pruning it.
                static std::vector<Node> group;
                group.clear();
                for (Node n = first;; n = chain_next(n)) {
                    if (!group.empty() && stmdir(n) != stmdir(group[0])) {
                        prune_group(group);
                        group.clear();
                    }
                    group.push_back(n);
                    if (n == last)
                        break;
                }
                prune_group(group);
                first = after;
            }
        }
    }
    return 1;
}

// The heads of one stem group: every head at the group's x, except that of
// two heads a second apart the one farther from the stem's start goes to
// the other side of the stem; the stem's offset from each head follows.
#include <algorithm>
#include <vector>

#include "engine/chain_walk.h"
#include "engine/placement.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"

namespace {

bool tablature_note(Node note)
{
    int type = int(xtabtyp(ntdata_of(note)));
    return type == 1 || type == 2;
}

// The group's notes from the end where the stem meets the heads: the lowest
// head first under an up-stem, the highest first over a down-stem. The
// buffer is reused from group to group: a page has thousands of groups,
// and allocating for each cost more than placing its heads.
const std::vector<Node> &from_stem_start(Node first, Node last, bool up)
{
    static std::vector<Node> notes;
    notes.clear();
    for (Node n = first; n; n = chain_next(n)) {
        notes.push_back(n);
        if (n == last || ends_staff_chord(n))
            break;
    }
    std::stable_sort(notes.begin(), notes.end(), [up](Node a, Node b) {
        int16_t ya = xhdy(ntdata_of(a)), yb = xhdy(ntdata_of(b));
        return up ? ya < yb : ya > yb;
    });
    return notes;
}

// Two heads on one y are drawn once when the parameter for their voices
// says so.
bool double_head_suppressed(Node a, Node b)
{
    int16_t p = xvoice(a) == xvoice(b) ? PARAM_SUPPRESS_DOUBLE_HEADS_VOICE : PARAM_SUPPRESS_DOUBLE_HEADS_MULTIPLE;
    return xval_int(p, a, nullptr) != 0;
}

void set_stem_offset(Node d, int32_t stem_x)
{
    set_xstemxoff(d, int32_t(stem_x - xhdx(d)));
}

} // namespace

int16_t place_noteheads(Node first, Node last, int16_t x, int16_t staff)
{
    const int16_t space = staff_data[staff].yspace;
    uint8_t flags[2];
    Node g = stem_group_last(first, flags);
    const bool up = stem_dir_of(first) == STEM_UP;
    const int32_t head = hdw(g, false), stem = xval_int(PARAM_STEM_LINE_WIDTH, g, nullptr);
    const int32_t stem_x = up ? x + head - stem : x;
    // Across the stem: right of an up-stem, left of a down-stem.
    const int32_t across = up ? head - stem : -(head - stem);

    const std::vector<Node> &notes = from_stem_start(first, last, up);
    static std::vector<bool> moved;
    moved.assign(notes.size(), false);
    bool marked = false;
    for (size_t i = 0; i < notes.size(); ++i) {
        Node n = notes[i], d = ntdata_of(n);
        set_xhdx(d, x);
        set_stem_offset(d, stem_x);
        if (i == 0)
            continue;
        Node p = notes[i - 1], pd = ntdata_of(p);
        if (xrest(n) || xrest(p) || tablature_note(n) || tablature_note(p))
            continue;
        int dy = std::abs(int(xhdy(d)) - int(xhdy(pd)));
        if (dy >= space || xother_staff(d) != xother_staff(pd))
            continue;
        if (dy == 0 && double_head_suppressed(n, p))
            continue;
        marked = true;
        if (!moved[i - 1]) {
            moved[i] = true;
            set_xhdx(d, int16_t(x + across));
            set_stem_offset(d, stem_x);
        }
    }

    // A cue head left of a normal-size stem is narrower than the group's
    // head: it moves right so that it still meets the stem.
    if (flags[0] && !xcue(g))
        for (size_t i = 0; i < notes.size(); ++i) {
            Node n = notes[i], d = ntdata_of(n);
            bool left_of_stem = up != bool(moved[i]);
            if (!xcue(n) || !left_of_stem)
                continue;
            set_xhdx(d, int16_t(xhdx(d) + head - hdw(n, false)));
            set_stem_offset(d, stem_x);
        }

    for (Node n : notes) {
        Node d = ntdata_of(n);
        set_xcluster(d, marked ? 1 : 0);
        if (!marked)
            set_xstemxoff(d, int32_t(xstemxoff(d)) +
                                 xval_int(up ? PARAM_X_OFFSET_ADDED_NORMAL_UP : PARAM_X_OFFSET_ADDED_NORMAL_DOWN, n,
                                          nullptr));
    }
    return marked ? 1 : 0;
}

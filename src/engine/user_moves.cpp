// The user's sideways and vertical adjustments that lie in front of a
// note, and the push a chord gets from chords of other layers at its column.
#include <algorithm>

#include "engine/chain_walk.h"
#include "engine/placement.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

namespace {

// A note's vertical reach in staff steps: a stem reaches 8 steps past the
// head on its side, a head alone one step either way.
struct Reach {
    int low, high;
};

Reach reach(Node note)
{
    int step = int(xmod7(note));
    bool stemmed = xlgval(note) > 1 && !xnostem(note);
    int dir = stem_dir_of(note);
    return {stemmed && dir != STEM_UP ? step - 8 : step - 1, stemmed && dir != STEM_DOWN ? step + 8 : step + 1};
}

bool overlap(Reach a, Reach b)
{
    auto within = [](int v, Reach r) { return v >= r.low && v <= r.high; };
    return within(a.low, b) || within(a.high, b) || within(b.low, a) || within(b.high, a);
}

int16_t chord_number(Node note)
{
    Node cd2 = chord_cd2(note);
    return cd2 ? xchordNum(cd2) : 0;
}

// Whether a note of layer's chain at the note's column overlaps it.
bool layer_collides(Node note, int16_t p, int layer)
{
    const int16_t column = chord_number(note);
    const Reach mine = reach(note);
    for (Node n = chain_first(p, layer); n; n = chain_next(n)) {
        int16_t c = chord_number(n);
        if (c > column)
            return false;
        if (c < column || xrest(n))
            continue;
        if (overlap(mine, reach(n)))
            return true;
    }
    return false;
}

} // namespace

int16_t amove_value(Node note)
{
    Node m = in_run(AMOVE, note);
    return m ? xaccmove(m) : 0;
}

int16_t rmove_value(Node note, const SDATA *staff)
{
    Node m = in_run(RMOVE, note);
    if (!m)
        return 0;
    if (!staff)
        return int16_t(xrestmove(m));
    // Drags keep a rest on the page; a move of more than the page's height
    // comes only from a damaged file, and its product with the line distance
    // would wrap around, or take the rest past where its extents can be kept.
    const int32_t page = int32_t(screen_scale) * page_pixels.height;
    const int32_t most = page > 0 && page < LOY_UNSET / 2 ? page : LOY_UNSET / 2;
    return int16_t(std::clamp(int32_t(xrestmove(m)) * staff->yspace, -most, most));
}

int16_t layer_move(Node note, int16_t p, int16_t layers)
{
    if (layers <= 0 || xrest(note))
        return 0;
    int colliding = 0;
    for (int layer = 0; layer < layers && layer < CHAIN_LAYERS; ++layer)
        if (layer_collides(note, p, layer))
            ++colliding;
    return int16_t(colliding * xval_int(PARAM_X_OFFSET_CHORD_ALTERNATE, note, nullptr));
}

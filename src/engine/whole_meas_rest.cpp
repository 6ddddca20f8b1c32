// Whole-measure and multi-measure rests sit in the middle of their
// measure, so they are drawn only once the measure's end is known: at the
// next bar line or at the end of the system.
#include <algorithm>

#include "engine/chain_walk.h"
#include "engine/chord_drawing.h"
#include "engine/chord_extents.h"
#include "engine/ge_list.h"
#include "engine/placement.h"
#include "engine/spacing.h"
#include "engine/system_drawing.h"
#include "engine/zones.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"

namespace {

int16_t P(int16_t param, Node n) { return xval_int(param, n, nullptr); }

bool measure_rest(Node n)
{
    // False for a null node too, so callers can pass whatever the chain gives them.
    if (!n || !xrest(n))
        return false;
    Node d = ntdata_of(n);
    return d && (xrestchar(d) == 1 || xrestchar(d) == 2);
}

// C++'s % keeps the sign of the dividend; adding m brings the result into 0..m-1, so (-3, 10)
// gives 7. m must be above 0.
int positive_mod(int a, int m) { return ((a % m) + m) % m; }

int16_t clamp16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

// Keeps the rest clear of the other voices' chords in its measure, on a
// line position.
void keep_clear(Node first, Node last, int mid, int sp)
{
    int gap = P(PARAM_STAFF_SPACES_OFFSET_RESTS, first) * sp;
    // Start values far outside a staff: a side that no chord narrows leaves the comparisons at the
    // end false.
    int lo = 30000, hi = -30000;
    bool past_first = false;
    for (Node p = first; p; p = chain_next(p)) {
        Node cd = cddatptr(p);
        // The first staff chord may itself open the measure, so the mark ends the walk only after
        // that chord is past.
        if (past_first && cd && xnewmeas(cd))
            break;
        if (cd) {
            lo = std::min(lo, int(xuploy(cd)) - gap);
            hi = std::max(hi, int(xdownhiy(cd)) + gap);
        }
        if (ends_staff_chord(p))
            past_first = true;
    }
    lo += positive_mod(mid - lo, sp);
    hi -= positive_mod(hi - mid, sp);
    // The first rest only ever moves down and the last only up; one that already stands farther
    // out stays.
    if (measure_rest(first) && xhdy(ntdata_of(first)) > lo)
        set_xhdy(ntdata_of(first), clamp16(lo));
    if (measure_rest(last) && xhdy(ntdata_of(last)) < hi)
        set_xhdy(ntdata_of(last), clamp16(hi));
}

void measure_count(Node first, Node cd, int16_t s, int mid, int sp)
{
    int count = xrcmeas(cd);
    if (count <= 0)
        return;
    int cx = xhdx(ntdata_of(first)) + P(PARAM_X_OFFSET_MULTI_REST, first) +
             P(PARAM_SPACE_GIVEN_WIDTH_MULTI_REST_SYMBOL, first) / 2;
    int top = std::max(xuphiy(cd), xdownhiy(cd));
    // At least two spaces above mid, higher if the chord reaches higher: with mid 100, sp 10, top
    // 95 and no offset the number stands at 120, and the chord's extent is raised to 140.
    int ny = std::max(top, mid + 2 * sp) + P(PARAM_Y_OFFSET_TOP_STAFF, first);
    int side = xstmdir(ntdata_of(first)) == STEM_UP ? STEM_UP : STEM_DOWN;
    raise_hiy(cd, side, clamp16(ny + 2 * sp));
    int w = P(PARAM_SPACE_GIVEN_WIDTH_MULTI_REST_NUM, first);
    auto digit = [&](int d, int x) {
        GE_char({.x = x, .y = ny, .pstaff = s, .param = PARAM_TIME_SIG_DIGIT_0 + d, .code = GP_MULTIREST_DIGIT},
                first);
    };
    // With cx 100 and w 20, one digit goes to 90, two to 80 and 100, three to 70, 90 and 110,
    // which keeps the number centred on cx.
    if (count < 10) {
        digit(count, cx - w / 2);
    } else if (count < 100) {
        digit(count / 10, cx - w);
        digit(count % 10, cx);
    } else {
        // Counts of 1000 or more show their last three digits.
        digit(count / 100 % 10, cx - 3 * w / 2);
        digit(count / 10 % 10, cx - w / 2);
        digit(count % 10, cx + w / 2);
    }
}

} // namespace

Node pending_whole_rest(int16_t staff, int layer)
{
    if (staff < 0 || staff >= MAX_STAVES || layer < 0 || layer >= CHAIN_LAYERS)
        return NIL;
    return Node(uint32_t(staff_data[staff].drawaux[layer]));
}

void whole_meas_rest(int16_t x_end, int16_t s, int l)
{
    Node c = pending_whole_rest(s, l);
    if (!c)
        return;
    // Cleared before any later return, so a rest is taken up once, even if nothing gets drawn.
    staff_data[s].drawaux[l] = 0;
    Node first, last;
    staff_chord_first_last(c, &first, &last);
    if (!first || !last)
        return;
    const SDATA &sd = staff_data[s];
    // sp divides in keep_clear, so a staff without a positive spacing counts as 1.
    int mid = sd.ymid, sp = sd.yspace > 0 ? sd.yspace : 1;
    for (Node p : {first, last})
        if (measure_rest(p))
            set_xhdy(ntdata_of(p), int16_t(mid));
    if (!(measure_rest(first) && measure_rest(last)))
        keep_clear(first, last, mid, sp);

    Node cd = cddatptr(c);
    if (!cd)
        return;
    int m = chord_move(c);
    for (Node p = first; p; p = p == last ? NIL : chain_next(p)) {
        if (!measure_rest(p))
            continue;
        Node d = ntdata_of(p);
        int width = rest_width(p, 0);
        // With a measure from 101 to 500, width 20 and no move, the centre is 602 / 2 = 301, the
        // rest starts at 291 and the origin is 301 again.
        set_xhdx(d, clamp16((x_end + sd.measure_start_x[l] + 1) / 2 - width / 2 + m));
        set_xorigin(cd, clamp16(xhdx(d) + width / 2));
        // Placement's rule for every rest: its shape, its staff and the
        // user's RMOVE move it from where it stands.
        rest_y_adjust(p, s);
        // The extents are taken after rest_y_adjust, since they depend on the final height.
        int side = xstmdir(d) == STEM_UP ? STEM_UP : STEM_DOWN;
        lower_loy(cd, side, clamp16(xhdy(d) - rest_descend_size(p, 0)));
        raise_hiy(cd, side, clamp16(xhdy(d) + rest_ascend_size(p, 0)));
        drawrest(p, s);
    }
    // Last, because the number is placed from the x and the upper extents that the loop has just
    // set.
    if (measure_rest(first) && xrestchar(ntdata_of(first)) == 2)
        measure_count(first, cd, s, mid, sp);
}

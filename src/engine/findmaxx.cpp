// The right edge of a staff chord: how far its heads, stems, flags, dots
// and lyrics reach, which the next chord and the items in front of it must
// clear.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_map>

#include "engine/chain_walk.h"
#include "engine/column_room.h"
#include "engine/engine_services.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/layout_records.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"

namespace {

constexpr int32_t NEAR = 50;

int32_t P(int16_t param, Node at) { return xval_int(param, at, nullptr); }

int32_t dots_room(Node n)
{
    int dots = std::min(int(xdots(n)), 2);
    if (dots == 0)
        return 0;
    return P(PARAM_SPACE_LEFT_BETWEEN_NOTE_DOT, n) +
           P(dots == 1 ? PARAM_SPACE_GIVEN_WIDTH_DOT : PARAM_SPACE_GIVEN_WIDTH_DOUBLE, n);
}

// The time signature in force at a chord, looked for back along its staff
// chain to the system start. Spacing asks it for every chord that starts a
// measure, column after column; within one run of a pass neither the chain
// before a chord it has reached nor the runs in front of its notes change,
// so each answer is kept for the run and the walk for a later chord stops
// at the nearest chord answered before it.
Node time_sig_in_force(Node c)
{
    static uint32_t kept_run = 0;
    static std::unordered_map<uint32_t, Node> kept;
    if (format_pass_run == 0)
        return find_object(TIMESIG, c);
    if (kept_run != format_pass_run) {
        kept.clear();
        kept_run = format_pass_run;
    }
    Node ts = find_object_known(TIMESIG, c, [](Node n, Node *object) {
        auto it = kept.find(n.ix);
        if (it == kept.end())
            return false;
        *object = it->second;
        return true;
    });
    kept[c.ix] = ts;
    return ts;
}

bool measure_rest(Node n) { return xrest(n) && xrestchar(ntdata_of(n)) != 0; }

// A chord that fills its measure: it starts the measure and the next chord
// of the chain starts the next one.
bool fills_measure(Node c)
{
    Node cd2 = chord_cd2(c), after = chain_next(c);
    if (!cd2 || !after || std::abs(int32_t(xmwholec(cd2))) > NEAR)
        return false;
    Node after_cd2 = chord_cd2(after);
    if (!after_cd2)
        return false;
    // Looked for last: the search walks back along the chain.
    Node ts = time_sig_in_force(c);
    if (!ts || xbeat(ts) == 0)
        return false;
    int32_t measure = int32_t(int64_t(xbpm(ts)) * 65536 / xbeat(ts));
    return std::abs(int32_t(xmwholec(after_cd2)) - measure) <= NEAR;
}

} // namespace

bool is_chain_head(Node note)
{
    // Every head carries the heads' voice number.
    if (xvoice(note) != CHAIN_HEAD_VOICE)
        return false;
    for (int p = first_pstaff; p <= last_pstaff; ++p)
        for (int i = 0; i < CHAIN_LAYERS; ++i)
            if (staff_data[p].ppnt[i] == note)
                return true;
    return false;
}

int16_t findmaxx(Node c)
{
    if (!c || is_chain_head(c))
        return system_left_x(first_pstaff);
    Node f = c;
    for (Node p = chain_prev(f); p && !ends_staff_chord(p); p = chain_prev(p))
        f = p;
    int16_t lyric_left, lyric_right;
    lyrlth(f, -30000, -30000, &lyric_left, &lyric_right);

    Node fd = ntdata_of(f), cd = ntdata_of(c);
    // A flag hangs right of the stem; a beamed note has none.
    auto flag = [](Node n, Node nd) {
        return xlgval(n) >= 4 && xendbeam(nd) && xdots(n) == 0 && !xnostem(n) && xtabtyp(nd) != 2
                   ? P(PARAM_SPACE_GIVEN_WIDTH_FLAG, n)
                   : 0;
    };
    // The heads of one stem side reach their own widths past their x: a
    // down stem stands at the heads' left, so its x alone would let the
    // next chord's accidental onto them; an up stem at their right, where
    // only the upper head of a second stands further right.
    auto heads_right = [f, c](unsigned dir) {
        int32_t right = INT32_MIN;
        for (Node n = f;; n = chain_next(n)) {
            Node nd = ntdata_of(n);
            if (xstmdir(nd) == dir && !xrest(n))
                right = std::max(right, xhdx(nd) + hdw(n, true));
            if (n == c)
                break;
        }
        return right;
    };
    int32_t up = 0, down = 0;
    if (xstmdir(fd) == STEM_UP) {
        // A head width past the stem for every chord would space beamed
        // runs as if each note had a flag.
        up = xrest(f) ? xhdx(fd) + rest_width(f, false)
                      : std::max(xhdx(fd) + xstemxoff(fd) + flag(f, fd), heads_right(STEM_UP));
        up += dots_room(f);
    }
    if (xstmdir(cd) == STEM_DOWN) {
        if (xrest(c)) {
            down = xhdx(cd) + rest_width(c, false);
        } else {
            down = xhdx(cd) + xstemxoff(cd);
            if (xcluster(cd))
                down += hdw(c, true);
            else
                down += flag(c, cd);
            down = std::max(down, heads_right(STEM_DOWN));
        }
        down += dots_room(c);
    }
    int32_t right = std::max({down, int32_t(lyric_right), up});
    bool whole = measure_rest(c) ? measure_rest(f) : fills_measure(c);
    if (whole)
        right = std::max(right, xhdx(cd) + xstemxoff(cd) + P(PARAM_MIN_WIDTH_BAR_CONTAINING, c));
    return int16_t(std::clamp(right, int32_t(-32768), int32_t(32767)));
}

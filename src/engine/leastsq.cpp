// The beam line of a group: a least-squares fit through the heads, bent
// into the allowed slopes and pushed clear of every note, rest and the
// items in front of the chords. A group with stems both ways gets a line
// between its two note groups instead.
#include <algorithm>
#include <cstdlib>

#include "engine/beam_group.h"
#include "engine/chain_walk.h"
#include "engine/chord_extents.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"
#include "params/symbol_metrics.h"

namespace {

bool up(int dir) { return dir == STEM_UP; }

double sign(double v) { return v < 0 ? -1.0 : 1.0; }

int head_y(Node n) { return xhdy(ntdata_of(n)); }

// a b a b and a b c a b c read as a pattern, and so does a group that
// ends where it began: such groups are beamed flat.
bool repeats_a_pattern(const BeamGroup &g)
{
    size_t n = g.chords.size();
    if (head_y(g.chords.front().first) == head_y(g.chords.back().first))
        return true;
    if (n < 4)
        return false;
    for (size_t d = 2; d <= n / 2; ++d) {
        if (n % d)
            continue;
        bool all = true;
        for (size_t i = 0; i + d < n && all; ++i)
            all = head_y(g.chords[i].first) == head_y(g.chords[i + d].first);
        if (all)
            return true;
    }
    return false;
}

double fitted_slope(const BeamGroup &g)
{
    double sxy = 0, sxx = 0;
    for (Node p : g.notes) {
        Node d = ntdata_of(p);
        bool u = up(stem_dir_of(p));
        double dx = xhdx(d) - double(u ? g.up_x : g.down_x);
        double dy = xhdy(d) - double(u ? g.up_y : g.down_y);
        sxy += dx * dy;
        sxx += dx * dx;
    }
    return sxx == 0 ? 0 : sxy / sxx;
}

// Slope of the fit, made one of the allowed slopes.
double allowed_slope(const BeamGroup &g)
{
    Node first = g.first;
    double slope = fitted_slope(g) * beam_param_float(PARAM_MULT_COMPUTE_BEAM_SLOPE, first);
    double most = beam_param_float(PARAM_MAX_SLOPE_BEAM, first);
    slope = std::clamp(slope, -most, most);
    int span = stem_x(g.last) - stem_x(first);
    int rise = int(std::trunc(span * slope));
    int m = beam_param(PARAM_MIN_CHANGE_Y_BETWEEN, first);
    if (std::abs(rise) < m) {
        if (std::abs(rise) < m / 4 || span == 0)
            slope = 0;
        else
            slope = sign(rise) * m / span;
    }
    double f = beam_param_float(PARAM_MIN_SLOPE_BEAM_FLAT, first);
    if (std::abs(slope) < f)
        slope = std::abs(slope) >= f / 2 ? sign(slope) * f : 0;
    if (g.edge || (slope != 0 && repeats_a_pattern(g)))
        slope = 0;
    return slope;
}

// The beam's y at the average head of the first note's direction.
int start_y(const BeamGroup &g, int dir)
{
    Node first = g.first, last = g.last;
    int y = int(up(dir) ? g.up_y : g.down_y);
    int value, dots;
    if (tremolo_note(last, &value, &dots) && value == 1) {
        int levels = g.separation(last) * (int(xlgval(last)) - 4);
        int head = beam_param(PARAM_NOTE_HEAD_HEIGHT, first);
        return y + (up(dir) ? head + levels : head - levels) / 2;
    }
    if (xrest(first))
        return up(dir) ? y + rest_ascend_size(first, false) + beam_param(PARAM_MIN_DIST_RESTS_UNDER, first)
                       : y - rest_descend_size(first, false) - beam_param(PARAM_MIN_DIST_RESTS_UNDER, first);
    int stem = beam_param(PARAM_NORMAL_LENGTH_NOTE_STEMS, first);
    return up(dir) ? y + beam_param(PARAM_NOTE_HEAD_HEIGHT, first) + stem : y - stem;
}

// Raises (stem up) or lowers (stem down) the line so that at x it keeps
// the beam of the level between a and b at limit or beyond.
void keep_clear(BeamGroup &g, int dir, Node n, int x, int limit, int a, int b)
{
    int level = g.separation(n) * (std::min(a, b) - 4);
    int e = int(std::trunc(g.slope * x)) + (up(dir) ? -level : level);
    if (up(dir) ? e + g.intercept < limit : e + g.intercept > limit)
        g.intercept = limit - e;
}

int note_limit(const BeamGroup &g, int dir, Node n)
{
    Node d = ntdata_of(n);
    if (xrest(n)) {
        int room = beam_param(PARAM_MIN_DIST_RESTS_UNDER, n);
        return up(dir) ? xhdy(d) + rest_ascend_size(n, false) + room : xhdy(d) - rest_descend_size(n, false) - room;
    }
    int length;
    if (stem_dir_of(n) == dir)
        length = beam_param(PARAM_MIN_LENGTH_NOTE_STEMS, n) +
                 (xtremolo(n) ? beam_param(PARAM_EXTEND_STEM_LENGTH_TREMOLO_BEAMED, n) : 0);
    else
        length = beam_param(PARAM_MIN_DIST_HEADS_UNDER, n);
    (void)g;
    return up(dir) ? xhdy(d) + length + beam_param(PARAM_NOTE_HEAD_HEIGHT, n) : xhdy(d) - length;
}

Node staff_chord_start(Node n)
{
    for (Node p = chain_prev(n); p && !ends_staff_chord(p) && kind(p) == NOTE; p = chain_prev(p))
        n = p;
    return n;
}

// Every note under the beam, and the items in front of each chord after
// the first, keep their distance from it.
void clear_the_notes(BeamGroup &g, int dir)
{
    int a = g.chords.front().value;
    for (size_t i = 0; i < g.chords.size(); ++i) {
        const BeamChord &c = g.chords[i];
        int b = c.value;
        int x = stem_x(c.first);
        // An unset front leaves -30000 / 30000, which no beam can fail.
        Node cd = cddatptr(c.first);
        if (i > 0 && cd && kind(cd) == CDDATA && xprex(cd) != 0)
            keep_clear(g, dir, c.first, xhdx(ntdata_of(c.first)), up(dir) ? xprehiy(cd) : xpreloy(cd), a, b);
        if (g.grace) {
            for (size_t k = c.begin; k < c.end; ++k)
                keep_clear(g, dir, g.notes[k], x, note_limit(g, dir, g.notes[k]), a, b);
        } else {
            // The whole staff chord: notes of the other stem direction
            // stand under the beam too.
            for (Node p = staff_chord_start(c.first); p; p = chain_next(p)) {
                if (!xgrace(p))
                    keep_clear(g, dir, p, x, note_limit(g, dir, p), a, b);
                if (ends_staff_chord(p))
                    break;
            }
        }
        a = b;
    }
}

// The beam of a non-grace group reaches at least the middle line of its
// staff halfway along the group.
void reach_middle_line(BeamGroup &g, int dir)
{
    int x = (xhdx(ntdata_of(g.first)) + 1 + xhdx(ntdata_of(g.last))) / 2;
    int y = g.y_at(x);
    if (up(dir)) {
        int mid = staff_data[g.lower].ymid;
        if (y < mid)
            g.intercept += mid - y;
    } else {
        int mid = staff_data[g.upper].ymid;
        if (y > mid)
            g.intercept -= y - mid;
    }
}

// Stems both ways: a line in the gap, sloping by a fixed rise from the
// side of the first stem to the side of the last.
void mixed_line(BeamGroup &g)
{
    Node first = g.first;
    int fdir = stem_dir_of(first), ldir = stem_dir_of(g.last);
    int fx = stem_x(first), lx = stem_x(g.last);
    double most = beam_param_float(PARAM_MAX_SLOPE_BEAM, first);
    double rise = beam_param(PARAM_CHANGE_Y_BETWEEN_ENDS, first);
    g.slope = 0;
    // One stem x for the whole group leaves no length to rise over.
    if (fdir != ldir && lx != fx)
        g.slope = up(fdir) ? std::min(rise / (lx - fx), most) : std::max(-rise / (lx - fx), -most);
    int y = int((g.up_y + g.down_y) / 2) +
            g.separation(first) * (beam_count(first, false) - beam_count(first, true)) / 2;
    // The beam stays in the gap between the two staves.
    if (g.upper != g.lower) {
        y = std::min(y, int(staff_top_y(g.upper, false)));
        y = std::max(y, int(staff_bottom_y(g.lower, false)));
    }
    g.intercept = int32_t(y - int(std::trunc(g.slope * ((fx + 1 + lx) / 2))));
}

} // namespace

void leastsq(BeamGroup &g)
{
    if (g.mixed) {
        mixed_line(g);
        return;
    }
    int dir = stem_dir_of(g.first);
    g.slope = allowed_slope(g);
    g.intercept = int32_t(start_y(g, dir) - int(std::trunc(g.slope * double(up(dir) ? g.up_x : g.down_x))));
    if (stem_x(g.first) == stem_x(g.last)) {
        // Chords an overfull system squeezed onto one x are no fault of
        // the group: only a group of one staff chord is reported.
        if (!g.edge && g.one_staff_chord)
            report_error(4, "Only one chord in beam in leastsq()!");
        return;
    }
    clear_the_notes(g, dir);
    if (!g.grace)
        reach_middle_line(g, dir);
}

// Moves the ends of a beam so that every beam level near the staff either
// covers a staff line or leaves it clear, never grazing it, and then
// flattens a slope too small to read.
#include <algorithm>
#include <cstdlib>

#include "engine/beam_group.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "model/staff_chains.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"

namespace {

constexpr int FREE = 30000;

struct Shift {
    int lo = -FREE, hi = FREE;
};

// The staff line nearest y and its width.
void nearest_line(int16_t staff, Node n, int y, int *line_y, int *width)
{
    const SDATA &sd = staff_data[staff];
    if (sd.stype == PIANO_TAB_STAFF) {
        int16_t uy, uw, ly, lw;
        piano_tab_lines_near_y(int16_t(y), staff, &uy, &uw, &ly, &lw);
        bool upper = std::abs(uy - y) <= std::abs(y - ly);
        *line_y = upper ? uy : ly;
        *width = upper ? uw : lw;
        return;
    }
    int bottom = staff_top_y(staff, false);
    int lines = std::max(int(sd.nlines), 1);
    int j = sd.yspace > 0 ? std::clamp((y - bottom + sd.yspace / 2) / sd.yspace, 0, lines - 1) : 0;
    if (y < bottom)
        j = 0;
    *line_y = bottom + j * sd.yspace;
    // Lines are numbered from the top.
    *width = staff_line_width(n, lines - j);
}

// The shifts of one end of the beam for which every level near the staff
// sits on its line rather than touching it.
Shift allowed_shift(const BeamGroup &g, int y, int16_t staff, int dir, Node n)
{
    Shift s;
    int t = int(g.w * 0.8);
    int sep = g.separation(n);
    int top = staff_bottom_y(staff, false), bottom = staff_top_y(staff, false);
    for (int k = g.maxval; k >= 4; --k) {
        int yk = dir == STEM_UP ? y - sep * (k - 4) : y + sep * (k - 4);
        if (dir == STEM_UP ? yk > top + 2 * t : yk < bottom - 2 * t)
            break;
        int ly, width;
        nearest_line(staff, n, yk, &ly, &width);
        int u = (ly + width / 2) - (yk + t / 2);
        int v = (ly - width / 2) - (yk - t / 2);
        if (u >= s.lo && u <= s.hi)
            s.lo = u;
        if (v >= s.lo && v <= s.hi)
            s.hi = v;
    }
    return s;
}

} // namespace

void beam_staff_fit(BeamGroup &g)
{
    const BeamChord &fc = g.chords.front(), &lc = g.chords.back();
    int ya = g.y_at(g.clip_start), yb = g.y_at(g.clip_end);
    int dir1 = g.mixed ? fc.dir : stem_dir_of(g.first), dir2 = g.mixed ? lc.dir : stem_dir_of(g.first);
    Shift a = allowed_shift(g, ya, g.staff1, dir1, fc.first);
    Shift b = allowed_shift(g, yb, g.staff2, dir2, lc.first);
    int q = g.w / 5;
    if (b.hi < a.lo) {
        ya += a.lo + q;
        yb += b.hi - q;
    } else if (a.hi < b.lo) {
        ya += a.hi - q;
        yb += b.lo + q;
    } else {
        int mx = std::max(a.lo, b.lo), mn = std::min(a.hi, b.hi);
        if (!(mx + q <= 0 && 0 <= mn - q)) {
            int shift = std::abs(mx) < std::abs(mn) ? mx + q : mn - q;
            ya += shift;
            yb += shift;
        }
    }
    int span = g.clip_end - g.clip_start;
    // Clip ends that meet leave no length to slope over.
    g.slope = span == 0 ? 0 : double(yb - ya) / span;
    g.intercept = int32_t(std::trunc(ya - g.clip_start * g.slope));
    int lo = std::max(ya + a.lo, yb + b.lo), hi = std::min(ya + a.hi, yb + b.hi);
    double f = beam_param_float(PARAM_MIN_SLOPE_BEAM_FLAT, g.first);
    if (lo <= hi && g.slope != 0 && std::abs(g.slope) < f / 2) {
        g.slope = 0;
        g.intercept = (lo + hi) / 2;
    }
}

// The beams of sixteenths and shorter: per level, runs of chords short
// enough for it get a beam parallel to the main one, broken at the
// sub-beaming unit's boundaries; a chord alone at its level gets a partial
// beam pointing to the side it belongs with.
#include "engine/beam_group.h"
#include "engine/ge_list.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "model/pool.h"
#include "model/staff_chains.h"
#include "params/param_numbers.h"

namespace {

// The unit whose boundaries break the beams of level k: the voice's beat,
// halved until a run of it holds no more than the minimum number of notes
// of the level; 0 when a beat is too short to break at all.
int32_t sub_beam_unit(const BeamGroup &g, int k)
{
    const VDATA &vd = voice_data[xvoice(g.first)];
    Node rule = vd.beaming ? vd.beaming : vd.beaming_start ? vd.beaming_start : default_beaming_node;
    int32_t beat = rule ? xbvalue(rule, 0) : 0;
    int64_t notes = beam_param(PARAM_MIN_NUM_NOTES_SUB, g.first);
    int64_t power = int64_t(1) << (k - 1);
    if (beat < notes * 65536 / power - 50)
        return 0;
    int32_t u = beat;
    while (u > 0 && u > notes * 131072 / power + 50)
        u /= 2;
    return u;
}

bool up(const BeamChord &c) { return c.dir == STEM_UP; }

// One beam count more at the chord, on the side its beams stack.
void count_beam(const BeamChord &c) { add_beam_count(c.first, !up(c)); }

int stacked(const BeamChord &c) { return beam_count(c.first, !up(c)); }

// The line of one level: parallel to the main beam, moved toward the heads
// by the stacked beams; when the separation differs between the group's
// ends, the previous level's line moved by each end's own separation.
struct Level {
    double slope;
    double intercept;
};

int level_y(const Level &l, int x) { return int(std::trunc(double(x) * l.slope + l.intercept)); }

void draw(const BeamGroup &g, const Level &line, const BeamChord &p, const BeamChord &q, int clip1, int clip2)
{
    int16_t s1, s2;
    int m1, m2;
    beam_end_staff(g, p, &s1, &m1);
    beam_end_staff(g, q, &s2, &m2);
    int half = g.w / 2;
    GE_line({.x1 = g.x_start, .y1 = level_y(line, g.x_start) - half, .ps1 = s1, .yreloc = m1, .x2 = g.x_end,
             .y2 = level_y(line, g.x_end) - half, .ps2 = s2, .yreloc2 = m2, .width = g.w, .clipx1 = clip1,
             .clipx2 = clip2, .code = GP_PARTIAL_BEAM},
            p.first);
}

// Which way a lone chord's partial beam points: true to the right.
bool hook_right(const BeamGroup &g, size_t i, int32_t unit)
{
    const BeamChord &c = g.chords[i];
    if (i + 1 == g.chords.size() && !g.over)
        return false;
    if (i == 0 && !g.open)
        return true;
    if (xesbeam(c.first))
        return false;
    if (xcsbeam(c.first))
        return true;
    return !g.grace && beatbound(c.first, unit, '.', 'S');
}

} // namespace

void sub_beams(BeamGroup &g)
{
    int sep1 = g.separation(g.first), sep2 = g.separation(g.last);
    bool graded = !g.mixed && sep1 != sep2;
    Level prev{g.slope, double(g.intercept)};
    int fx = stem_x(g.first), lx = stem_x(g.last);
    int clip = beam_param(PARAM_CLIP_SUB_BEAM_LINES, g.first);
    int stem_w = beam_param(PARAM_STEM_LINE_WIDTH, g.last);
    int hook = beam_param(PARAM_LENGTH_PARTIAL_BEAMS_BETWEEN, g.first);
    for (int k = 5; k <= g.maxval; ++k) {
        int32_t unit = sub_beam_unit(g, k);
        if (graded) {
            int dir = stem_dir_of(g.first) == STEM_UP ? -1 : 1;
            double y1 = prev.slope * fx + prev.intercept + dir * sep1;
            double y2 = prev.slope * lx + prev.intercept + dir * sep2;
            prev.slope = lx == fx ? 0 : (y2 - y1) / (lx - fx);
            prev.intercept = y1 - prev.slope * fx;
        }
        size_t n = g.chords.size();
        for (size_t i = 0; i < n;) {
            if (g.chords[i].value < k) {
                ++i;
                continue;
            }
            const BeamChord &p = g.chords[i];
            count_beam(p);
            size_t j = i;
            for (; j + 1 < n && g.chords[j + 1].value >= k; ++j) {
                Node cur = g.chords[j].first;
                int v, d;
                bool joined = tremolo_note(cur, &v, &d) ||
                              ((g.grace || !beatbound(cur, unit, '.', 'T')) && !xesbeam(cur));
                if (!joined)
                    break;
                count_beam(g.chords[j + 1]);
            }
            const BeamChord &q = g.chords[j];
            Level line = prev;
            if (!graded) {
                int dir = up(p) ? -1 : 1;
                line = {g.slope, double(g.intercept) + dir * g.separation(p.first) * stacked(p)};
            }
            int px = stem_x(p.first), qx = stem_x(q.first);
            if (i == j) {
                if (p.rest) {
                    ++i;
                    continue;
                }
                bool right = hook_right(g, i, unit);
                if (right)
                    draw(g, line, p, q, px + clip, px + hook);
                else
                    draw(g, line, p, q, px - hook, px - clip + stem_w);
                set_stem_beams(p.first, right, k - 3);
            } else {
                int v, d;
                int c1 = tremolo_note(p.first, &v, &d) && v < k ? trem_beam_clip_compute(p.first, v, d, 1) : clip;
                int c2 = tremolo_note(q.first, &v, &d) && v < k ? trem_beam_clip_compute(q.first, v, d, 0) : clip;
                draw(g, line, p, q, px + c1, qx - c2 + stem_w);
                set_stem_beams(p.first, true, k - 3);
                for (size_t m = i + 1; m < j; ++m) {
                    set_stem_beams(g.chords[m].first, false, k - 3);
                    set_stem_beams(g.chords[m].first, true, k - 3);
                }
                set_stem_beams(q.first, false, k - 3);
            }
            i = j + 1;
        }
    }
}

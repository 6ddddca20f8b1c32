// The stems of a beamed group, each from its chord's outer head to the
// main beam (past the beams stacked on the far side), with tremolo strokes
// near the beam and the grace slash on the first chord; the chord's
// extents on its stem side then reach the beam.
#include <algorithm>

#include "engine/beam_group.h"
#include "engine/chain_walk.h"
#include "engine/chord_drawing.h"
#include "engine/chord_extents.h"
#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "model/staff_chains.h"
#include "params/note_symbols.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"

namespace {

// Limits a value to the 16-bit range, so that 40000 becomes 32767 instead of wrapping to a
// negative coordinate.
int16_t clamp16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

// True for a two-note tremolo displayed with value 1. Its chords get no stem, stroke or slash,
// though their extents are still updated.
bool whole_tremolo(const BeamGroup &g)
{
    int v, d;
    return tremolo_note(g.first, &v, &d) && v == 1;
}

void stem_down(const BeamGroup &g, const BeamChord &c, bool first_chord)
{
    // The stem starts at the chord's highest head.
    Node n = g.notes[c.end - 1];
    Node d = ntdata_of(n);
    int x = stem_x(c.first);
    // The main beam's y at this stem. The x comes from the chord's first note even though the head
    // measured is its last.
    int yb = g.y_at(x);
    int top = xhdy(d) + beam_param(stem_offset_param(n, 1), n);
    // The distance the stem runs on past the main beam to reach the beams stacked below it. With a
    // separation of 60 and two such beams, it ends at yb - 120.
    int e = g.separation(n) * beam_count(c.first, false);
    int16_t bs = g.upper;
    // A head that belongs to the other staff is anchored one staff further down, unless that would
    // pass the last staff of the system.
    int16_t head_staff = xother_staff(d) ? clamp16(bs + 1 > last_pstaff ? bs : bs + 1) : bs;
    int16_t beam_staff = g.mixed ? bs : g.beam_staff;
    if (!c.rest && !whole_tremolo(g)) {
        GE_line({.x1 = x, .y1 = top, .ps1 = head_staff, .x2 = x, .y2 = yb - e, .ps2 = beam_staff,
                 .yreloc2 = g.mixed ? 2 : 0, .width = beam_param(PARAM_STEM_LINE_WIDTH, n),
                 .code = GP_BEAMED_STEM_FIRST},
                n);
        if (xtremolo(n))
            plot_tremolo(n, beam_staff, int16_t(x), clamp16(yb - e + tremolo_yoffset(n, true)));
        if (first_chord && xgrace(n) && !xnoslash(n))
            plot_slash(n, beam_staff, int16_t(x), clamp16(yb), 1, 1);
    }
    // The low extent takes in half the beam's thickness and the stacked beams; the high one is the
    // top of the highest head. Rests come here as well, having skipped only the drawing.
    if (Node cd = cddatptr(n)) {
        lower_loy(cd, STEM_DOWN, clamp16(yb - g.w / 2 - e));
        raise_hiy(cd, STEM_DOWN, clamp16(xhdy(d) + beam_param(PARAM_NOTE_HEAD_HEIGHT, n)));
    }
}

// Mirror of stem_down: it starts from the chord's first note, counts the beams above, takes
// g.lower as its staff and looks one staff up for a displaced head, not beyond first_pstaff.
void stem_up(const BeamGroup &g, const BeamChord &c, bool first_chord)
{
    Node n = c.first;
    Node d = ntdata_of(n);
    int x = stem_x(n);
    int yb = g.y_at(x);
    int bottom = xhdy(d) + beam_param(stem_offset_param(n, 2), n);
    int e = g.separation(n) * beam_count(n, true);
    int16_t bs = g.lower;
    int16_t head_staff = xother_staff(d) ? clamp16(bs - 1 < first_pstaff ? bs : bs - 1) : bs;
    int16_t beam_staff = g.mixed ? bs : g.beam_staff;
    if (!c.rest && !whole_tremolo(g)) {
        GE_line({.x1 = x, .y1 = bottom, .ps1 = head_staff, .x2 = x, .y2 = yb + e, .ps2 = beam_staff,
                 .yreloc2 = g.mixed ? 1 : 0, .width = beam_param(PARAM_STEM_LINE_WIDTH, n),
                 .code = GP_BEAMED_STEM_FIRST + 1},
                n);
        if (xtremolo(n))
            plot_tremolo(n, beam_staff, int16_t(x), clamp16(yb - tremolo_yoffset(n, true)));
        if (first_chord && xgrace(n) && !xnoslash(n))
            plot_slash(n, beam_staff, int16_t(x), clamp16(yb), 0, 1);
    }
    if (Node cd = cddatptr(n)) {
        lower_loy(cd, STEM_UP, xhdy(d));
        raise_hiy(cd, STEM_UP, clamp16(yb + g.w / 2 + e));
    }
}

} // namespace

// Needs the final slope, intercept and thickness of the group and complete beam counts, because
// every stem end is computed from them. A direction other than STEM_UP is drawn as down.
void beamed_stems(BeamGroup &g)
{
    for (size_t i = 0; i < g.chords.size(); ++i) {
        const BeamChord &c = g.chords[i];
        if (c.dir == STEM_UP)
            stem_up(g, c, i == 0);
        else
            stem_down(g, c, i == 0);
    }
}

// The ties and slurs pass walks every print chain of the system once. At
// each note it draws the glissando and settles the ties; at the last note
// of each stem group it opens, continues and closes the layer's slurs and
// draws the chord's marks around them.
#include "engine/ties_pass.h"

#include <algorithm>

#include "engine/chain_walk.h"
#include "engine/chord_extents.h"
#include "engine/curves.h"
#include "engine/marks.h"
#include "engine/print_geometry.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"

namespace {

int16_t P(int16_t param, Node n) { return xval_int(param, n, nullptr); }

// A begx of 0 marks a record as free, so any other value counts as open, including the
// SLUR_CONTINUED that slurs_onto_system stores. A combination without a record reads as closed.
bool is_open(int16_t s, int layer, int side, int grace)
{
    const slur_struct *r = slur_record(s, layer, side, grace);
    return r && r->begx != 0;
}

bool oppos(Node n)
{
    Node cd = chord_cd(n);
    return cd && xoppos(cd);
}

// A chord whose stems point both ways forms two groups, which must lie side by side in the chain.
// For stem values 1, 1, 2 within one chord the second note ends the first group and the third note
// ends the other.
bool ends_stem_group(Node n)
{
    if (ends_staff_chord(n))
        return true;
    Node q = chain_next(n);
    return !q || stem_dir_of(q) != stem_dir_of(n);
}

// What the walk carries from the note with a slur field to the end of its
// stem group.
struct Group {
    // If several notes of a group carry a slur field, the last one walked wins, together with its
    // TSMOD. NIL in sn means the group has no slur field, which is what ends an open slur.
    Node sn = NIL, tsmod = NIL;
    int cut = 0, split = 0;
};

// The side to close at n: its stem side when a slur is open there, else
// the other side when one is open there and the chord has no opposite
// stems; 0 for none.
int side_to_close(Node n, int16_t s, int layer, int grace)
{
    // Stem directions and slur sides share the values 1 and 2, so 3 - d is the opposite side.
    const int d = stmdir(n);
    if (is_open(s, layer, d, grace))
        return d;
    if (is_open(s, layer, 3 - d, grace) && !oppos(n))
        return 3 - d;
    return 0;
}

void close_grace_slur(Node n, const Group &g, int16_t s, int layer)
{
    if (int side = side_to_close(n, s, layer, 1))
        endchord(n, g.sn, s, layer, side, 1, NIL);
}

// A slur field says that the slur goes on to the next group. With the field on the first two of
// three notes, the first opens the slur, the second moves its tail and the third, having none,
// closes it. The closing group g is emptied at the end so that nothing leaks into the next stem
// group.
void settle_group(Node n, Group &g, int16_t s, int layer)
{
    int side, flip;
    slur_side(g.sn ? g.sn : n, s, layer, 0, &side, &flip);
    // Taken before any slur is opened or closed here, so both mark calls are told the state in
    // which the slur arrived at this group.
    const int open = is_open(s, layer, side, 0) ? 1 : 0;
    draw_marks_always(n, s, open);
    const int grace = xgrace(n) ? 1 : 0;
    // A split group skips this block, because its old slur has to be closed before slurdata is
    // called. While the record is still open, slurdata would only extend it.
    if (g.sn && !g.split) {
        slurdata(n, g.sn, s, layer, grace, g.tsmod);
        const int slur = int(xslur(g.sn));
        // A side set by hand ends a slur running on the other side: with xslur 1 and side 2 open,
        // side 2 closes here, after slurdata has dealt with side 1.
        if ((slur == 1 || slur == 2) && !oppos(n) && is_open(s, layer, 3 - slur, grace))
            endchord(n, g.sn, s, layer, 3 - slur, grace, NIL);
        // A grace slur ends on the main note even when that note carries a slur of its own.
        if (!grace)
            close_grace_slur(n, g, s, layer);
    }
    // With cut set, the slur that slurdata has just opened or extended is closed at the same
    // group, so it can begin and end on one chord.
    if (!g.sn || g.cut || g.split) {
        close_grace_slur(n, g, s, layer);
        if (!grace)
            if (int c = side_to_close(n, s, layer, 0))
                endchord(n, g.sn, s, layer, c, 0, g.tsmod);
    }
    if (g.sn && g.split)
        slurdata(n, g.sn, s, layer, grace, g.tsmod);
    draw_marks_sometimes(n, s, open);
    g = Group{};
}

// A bend slur open on the layer (side 2 looked at first).
bool bend_slur_open(int16_t s, int layer)
{
    for (int side : {2, 1}) {
        const slur_struct *r = slur_record(s, layer, side, 0);
        if (r && r->begx)
            return r->bend != 0;
    }
    return false;
}

} // namespace

int16_t slurtie_and_marks()
{
    // Slurs carried over the system break must be in their records before the walk. Otherwise the
    // first slurred note would find begx 0 and open a new slur.
    slurs_onto_system();
    ties_onto_system();
    for (int16_t s = first_pstaff; s <= last_pstaff; ++s) {
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer) {
            Node n = staff_data[s].ppnt[layer];
            Group g;
            // The walk steps on before it looks at a note, so the node in ppnt is itself never
            // handled.
            while (n && chain_next(n)) {
                if (check_interrupt())
                    return 0;
                n = chain_next(n);
                if (xgliss(n))
                    drawgliss(n, s);
                Node tm = findfirst(TSMOD, n, ENDSYST);
                if (xslur(n)) {
                    g.sn = n;
                    g.tsmod = tm;
                    g.cut = tm && (xleftonlyslur(tm) || xhangRslur(tm));
                    g.split = tm && xsplitslur(tm);
                    // A bend slur and a plain slur cannot share one record's run: a plain slur
                    // field met during a bend slur splits, ending the bend at this group and
                    // starting afresh.
                    if (!xbendslur(n) && bend_slur_open(s, layer))
                        g.split = 1;
                }
                tie_note(n, s, layer, tm);
                if (ends_stem_group(n))
                    settle_group(n, g, s, layer);
            }
        }
    }
    // Only after all staves are walked is it known which slurs found no closing group; these are
    // drawn to the right edge of the system plus the parameter's distance.
    tie_off_sys();
    Node first = chain_first(first_pstaff, 0);
    draw_pending_slurs(int16_t(system_right_x(first_pstaff) + P(PARAM_TIES_SLURS_OFF_SYSTEM, first)));
    return 1;
}

void slurs_onto_system()
{
    for (int v = 0; v < voice_count; ++v) {
        if (voice_inactive(v) || voice_system_empty(v))
            continue;
        for (int side = 1; side <= 2; ++side) {
            int slur, bend, dashed, crawl;
            sysslur_get(v, side, &slur, &bend, &dashed, &crawl);
            if (!slur)
                continue;
            Node print = findnext(PRINT, voice_data[v].sys_start);
            if (!print)
                print = voice_data[v].print;
            // A negative staff means the voice is not printed, so its slur is not carried on to
            // this system.
            const int16_t s = print ? print_pstaff(print) : -1;
            if (s < 0)
                continue;
            const int layer = print_layer(print);
            Node first = chain_first(s, layer);
            Node cd = first ? chord_cd(first) : NIL;
            slur_struct *r = slur_record(s, layer, side, 0);
            if (!cd || !r)
                continue;
            *r = slur_struct{};
            // The first chord of the chain stands in as head. The slur did not begin there, which
            // SLUR_CONTINUED in begx tells endchord.
            r->head = r->tail = cd;
            r->begx = r->begy = SLUR_CONTINUED;
            r->voice = int16_t(v);
            r->staff = s;
            r->dashed = dashed;
            r->crawl = crawl;
            r->bend = int16_t(bend);
        }
    }
}

// Looks along the run of notes with a slur field and stops at the first without one, whose own
// stem is not examined. Stems 2, 2 under the slur followed by an unslurred stem 1 therefore still
// give 1.
int16_t slur_no_down_stem(Node p)
{
    for (; p; p = chain_next(p)) {
        if (!xslur(p))
            return 1;
        if (stmdir(p) == 1)
            return 0;
    }
    return 1;
}

// The side is chosen in this order: the hand setting, the stem side in a chord with opposite
// stems, a side already open, and last the stems ahead. Open sides come before the stems so that a
// slur keeps its record from note to note.
void slur_side(Node sn, int16_t s, int layer, int grace, int *side, int *flip)
{
    const int slur = int(xslur(sn));
    const int dir = stmdir(sn);
    if (slur == 1 || slur == 2)
        *side = slur;
    else if (oppos(sn))
        *side = dir;
    else if (is_open(s, layer, 2, grace))
        *side = 2;
    else if (is_open(s, layer, 1, grace))
        *side = 1;
    else
        *side = slur_no_down_stem(sn) ? 1 : 2;
    // Grace notes are skipped because the main note's chord decides about flipping. A slur set to
    // side 1 on stem direction 2, with opposite stems there, is filed under side 2 with flip 1;
    // the geometry functions turn it back with 3 - side.
    Node q = sn;
    while (xgrace(q) && chain_next(q))
        q = chain_next(q);
    *flip = 0;
    if (oppos(q) && *side != dir) {
        *side = dir;
        *flip = 1;
    }
}

int16_t slur_at_stem(Node n, int side, int flip)
{
    const int d = flip ? 3 - side : side;
    return d == stmdir(n) && xlgval(n) > 1 && !xrest(n) && !xnostem(n) && xtabtyp(ntdata_of(n)) != 2;
}

int16_t slur_point_x(Node n, int16_t at_stem, int side, int flip)
{
    const int d = flip ? 3 - side : side;
    return int16_t(xhdx(ntdata_of(n)) + slur_end_xoffset(n, at_stem != 0, d));
}

int16_t slur_point_y(Node n, int side, int flip)
{
    Node cd = chord_cd(n);
    if (!cd)
        return int16_t(xhdy(ntdata_of(n)));
    const int16_t gap = P(PARAM_SPACE_LEFT_BETWEEN_SLUR, n);
    if (!flip) {
        // A beam draws the chords at one stem x as one, so a chord that
        // shares its neighbour's x (hidden grace rests take no room) may
        // hold no extent of its own on the slur's side: its head stands for
        // it, as for a note without a chord.
        const bool above = side == 2;
        // The unset values must be caught here, since adding the gap to one would give a
        // meaningless height.
        if (above ? std::max(xuphiy(cd), xdownhiy(cd)) == HIY_UNSET : std::min(xuploy(cd), xdownloy(cd)) == LOY_UNSET)
            return int16_t(xhdy(ntdata_of(n)));
        return int16_t(above ? get_max_hiy(cd) + gap : get_min_loy(cd) - gap);
    }
    // A flipped slur runs between the two stem parts, so it is measured from the inner edge of its
    // own part: the top of the down part or the bottom of the up part.
    return int16_t(side == 1 ? xdownhiy(cd) + gap : xuploy(cd) - gap);
}

void slurdata(Node n, Node sn, int16_t s, int layer, int grace, Node tsmod)
{
    if (!sn) {
        report_error(4, "slurdata() has NIL slurnote");
        sn = n;
    }
    int side, flip;
    slur_side(sn, s, layer, grace, &side, &flip);
    const int16_t ms = mark_pstaff(n, side, s);
    slur_struct *r = slur_record(s, layer, side, grace);
    Node cd = chord_cd(n);
    if (!r || !cd)
        return;
    // The first call for a free record fixes the start; later calls fall through and only move the
    // tail.
    if (r->begx == 0) {
        const int16_t at = slur_at_stem(n, side, flip);
        r->begx = slur_point_x(n, at, side, flip);
        if (tsmod && xhangLslur(tsmod))
            r->begx = int16_t(r->begx - P(PARAM_LENGTH_SLUR_HANG_LEFT, n));
        r->begy = slur_point_y(n, side, flip);
        r->head = r->tail = cd;
        r->voice = int16_t(xvoice(n));
        r->staff = ms;
        r->flip = int16_t(flip);
        r->dashed = int32_t(xdashslur(sn));
        r->crawl = int32_t(xcrawlslur(sn));
        r->bend = int16_t(xbendslur(sn));
        r->stemoff = at && xlgval(n) < 4 ? slur_end_y(n, side, r->begy) : 0;
        // A slur cut at this chord gets no room at its start.
        if (!(tsmod && (xleftonlyslur(tsmod) || xhangRslur(tsmod)))) {
            const int16_t extra = P(PARAM_EXTRA_SPACE_BETWEEN_SLUR, n);
            if (side == 1)
                lower_loy(r->head, 1, int16_t(r->begy - extra));
            else
                raise_hiy(r->head, 2, int16_t(r->begy + extra));
        }
        return;
    }
    r->tail = cd;
    r->voice = int16_t(xvoice(n));
    // The staff moves only outwards: from s = 3, side 2 accepts staff 2 but ignores 4, and side 1
    // does the reverse.
    if ((side == 2 && ms < s) || (side == 1 && ms > s))
        r->staff = ms;
}

void endchord(Node n, Node sn, int16_t s, int layer, int side, int grace, Node tsmod)
{
    const bool split = tsmod && xsplitslur(tsmod) && sn;
    slur_struct *r = slur_record(s, layer, side, grace);
    if (side != 1 && side != 2) {
        // No record answers to an undecided side: nothing is drawn or freed.
        report_error(4, "Slur direction confusion in endchord.");
        return;
    }
    Node cd = chord_cd(n);
    if (!r || !cd)
        return;
    // The flip chosen when the slur was opened is reused, so both ends are measured on the same
    // side.
    const int flip = r->flip;
    const int16_t at = slur_at_stem(n, side, flip);
    int16_t x = slur_point_x(n, at, side, flip);
    if (tsmod && xhangRslur(tsmod))
        x = int16_t(x + P(PARAM_LENGTH_SLUR_HANG_RIGHT, n));
    const int16_t y = slur_point_y(n, side, flip);
    const int dir = stmdir(n);
    // In a split, settle_group calls slurdata for this chord next, so the room is left to the slur
    // that starts there.
    if (!split) {
        const int16_t extra = P(PARAM_EXTRA_SPACE_BETWEEN_SLUR, n);
        if (side == 1)
            lower_loy(cd, dir, int16_t(y - extra));
        else
            raise_hiy(cd, dir, int16_t(y + extra));
    }
    Node f = NIL, last = NIL;
    if (r->begx != SLUR_CONTINUED && r->head)
        staff_chord_first_last(r->head, &f, &last);
    else
        f = chain_first(s, layer);
    int16_t e = 0;
    // The end is adjusted for the stem only if it sits at one. The walk back then looks for the
    // nearest earlier note of the same grace kind and stem direction: if it ends a beam the
    // adjustment applies, otherwise e stays 0. Reaching the start of the staff first also applies
    // it.
    if (at) {
        if (tsmod && r->head == cd) {
            e = slur_end_y(n, side, y);
        } else {
            Node p = chain_prev(n);
            while (p && !ends_staff_chord(p))
                p = chain_prev(p);
            // Stays true while a main note has only grace notes behind it, which catches a slur
            // leading from a grace chord straight to its main note.
            bool g0 = !xgrace(n);
            while (p) {
                if (startstf(p)) {
                    e = slur_end_y(n, side, y);
                    break;
                }
                if (!xgrace(p))
                    g0 = false;
                if (g0 && p == f) {
                    e = slur_end_y(n, side, y);
                    break;
                }
                if (xgrace(p) == xgrace(n) && stmdir(p) == dir) {
                    if (xendbeam(ntdata_of(p)))
                        e = slur_end_y(n, side, y);
                    break;
                }
                p = chain_prev(p);
            }
        }
    }
    const int16_t ms = mark_pstaff(n, side, s);
    if ((side == 2 && ms < s) || (side == 1 && ms > s))
        r->staff = ms;
    if (r->begx != SLUR_CONTINUED && r->head)
        set_xslurstart(r->head, xslurstart(r->head) | uint32_t(side));
    set_xslurend(cd, xslurend(cd) | uint32_t(side));
    drawslur(x, y, e, side, grace, s, layer, cd);
}

// Ties of a system: each tie waits on the tie stack from its start note
// until a note of its chain, staff position and time ends it; ties still
// waiting at the system's end are drawn to its edge and carried in the
// ENDSYST bytes into the next system, which draws them from its left edge.
#include "engine/ties_pass.h"

#include <algorithm>
#include <cstdlib>

#include "engine/chain_walk.h"
#include "engine/chord_drawing.h"
#include "engine/chord_extents.h"
#include "engine/curves.h"
#include "engine/print_geometry.h"
#include "engine/spacing.h"
#include "model/chords.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "params/param_lookup.h"
#include "params/note_symbols.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"
#include "params/symbol_metrics.h"

namespace {

tie_struct tie_storage[TIE_BUFFER_SIZE];

int16_t P(int16_t param, Node n) { return xval_int(param, n, nullptr); }

// A tie meets its end note when their times differ by at most this.
constexpr int32_t TIE_TIME_SLACK = 50;
// Highest index tiefree may reach. Once it stands there, push still writes the slot but no longer
// advances, so such a tie is not counted as waiting and the buffer is never overrun.
constexpr int TIE_STACK_MOST = TIE_BUFFER_SIZE - 1;
// A piano-roll head is drawn without its dots.
constexpr unsigned PIANO_ROLL_HEAD = 7;

bool tab_note(Node n)
{
    const int t = int(xtabtyp(ntdata_of(n)));
    return t == 1 || t == 2;
}

int16_t stem_x(Node n) { return int16_t(xhdx(ntdata_of(n)) + xstemxoff(ntdata_of(n))); }

// The staff a note's tie is drawn on: a note drawn on the other staff of
// its part takes its tie there.
int16_t drawing_staff(Node n, int16_t s)
{
    // A stem direction of 2 leads to the staff before, any other to the one after; outside the
    // system's staves the note keeps its own.
    Node d = ntdata_of(n);
    if (!xother_staff(d))
        return s;
    const int16_t ps = int16_t(xstmdir(d) == 2 ? s - 1 : s + 1);
    return ps < first_pstaff || ps > last_pstaff ? s : ps;
}

void push(const tie_struct &t)
{
    *tiefree = t;
    if (tiefree - tie_buffer < TIE_STACK_MOST)
        ++tiefree;
}

// Gives 2 for a tie above and 1 for one below. An explicit 1 or 2 in xtie wins. Otherwise a
// chord's lower notes tie below and its upper ones above; a middle or single note takes 3 - dir,
// which swaps 1 and 2, while a direction of 3 is passed on.
int tie_side(Node n)
{
    const int tie = int(xtie(n));
    if (tie == 1 || tie == 2)
        return tie;
    Node cd = chord_cd(n);
    const int dir = stmdir(n);
    if (cd && xoppos(cd))
        return dir;
    int16_t below, above;
    note_rank_in_chord(n, &below, &above);
    if (below == above)
        return dir == 3 ? 3 : 3 - dir;
    return below < above ? 1 : 2;
}


// Where a tie into note n ends: the left edge of its fret number, of the
// cluster or of its head; and short of any accidental of its chord drawn
// near its height, which stands left of the heads.
int16_t tie_end_x(Node n, bool cluster)
{
    Node d = ntdata_of(n);
    if (tab_note(n) && !xrest(n)) {
        int16_t left, right;
        tabextent(n, &left, &right);
        return left;
    }
    int32_t end = cluster && xcluster(d) ? stem_x(n) - hdw(n, true) : xhdx(d);
    Node first = NIL, last = NIL;
    staff_chord_first_last(n, &first, &last);
    // Accidentals within two xstsize of the head's height count. xaccx is in steps of 5 to the
    // left of the head, so a head at 200 with xaccx 4 pulls the end back to 180.
    const int32_t near = 2 * int32_t(xstsize(d));
    for (Node m = first; m; m = m == last ? NIL : chain_next(m)) {
        Node md = ntdata_of(m);
        if (xaccplot(m) && xacc(m) && xaccx(md) != ACCIDENTAL_UNPLACED && std::abs(xhdy(md) - xhdy(d)) <= near)
            end = std::min<int32_t>(end, xhdx(md) - int32_t(xaccx(md)) * 5);
    }
    return int16_t(end);
}
} // namespace

tie_struct *tie_buffer = tie_storage;
tie_struct *tiefree = tie_storage;

// Fills the hole with the top entry, so the order changes and r now holds a tie not yet looked at.
// A loop that removes must test r again before moving on.
void tiebye(tie_struct *r)
{
    if (tiefree == tie_buffer)
        return;
    --tiefree;
    *r = *tiefree;
}

// Both counts include n itself: a single note gives 1 and 1, the lowest of three gives 1 and 3.
void note_rank_in_chord(Node n, int16_t *below, int16_t *above)
{
    Node first = NIL, last = NIL;
    stem_chord(n, &first, &last);
    *below = *above = 0;
    for (Node p = n; p && p != first; p = chain_prev(p))
        ++*below;
    for (Node p = n; p && p != last; p = chain_next(p))
        ++*above;
}

int16_t tie_y(Node n, int side, int16_t s)
{
    const int y0 = xhdy(ntdata_of(n));
    const int sp = std::max<int>(staff_data[s].yspace, 1);
    const int r = (y0 - staff_top_y(s, false)) % sp;
    const int d = r < 0 ? -r : r > 0 ? sp - r : 0;
    const int t = P(PARAM_SPACE_LEFT_BETWEEN_TIE_END_STAFF, n);
    const int m = xmod7(n);
    if (side == 2) {
        if (d)
            return int16_t(y0 + d + t);
        Node p = chain_prev(n);
        if (p && !ends_staff_chord(p) && xmod7(p) == m - 1 && xtie(p) && xtieup(ntdata_of(p)))
            return int16_t(y0 - sp + t);
        return int16_t(y0 + t);
    }
    if (d)
        return int16_t(y0 + d - t);
    Node q = ends_staff_chord(n) ? NIL : chain_next(n);
    if (q && xmod7(q) == m + 1 && xtie(q) && !xtieup(ntdata_of(q)))
        return int16_t(y0 - t);
    return int16_t(y0 + sp - t);
}

// Empties the stack, so it has to run before the system's first tie_note.
void ties_onto_system()
{
    tiefree = tie_buffer;
    for (int v = 0; v < voice_count; ++v) {
        if (voice_inactive(v) || voice_system_empty(v))
            continue;
        Node e = voice_data[v].sys_start;
        if (!e || kind(e) != ENDSYST || (!xsys_tiedown(e, 0) && !xsys_tieup(e, 0)))
            continue;
        Node print = findnext(PRINT, e);
        if (!print)
            print = findprev_until(PRINT, e, 0, 0);
        const int16_t s = print ? print_pstaff(print) : -1;
        if (s < 0)
            continue;
        const int layer = print_layer(print);
        Node at = chain_first(s, layer);
        const int16_t x = int16_t(get_reloc_startx() - P(PARAM_TIES_SLURS_ONTO_SYSTEM, at ? at : e));
        for (int side = 1; side <= 2; ++side)
            for (int i = 0; i < 5; ++i) {
                // Each side has up to five bytes, ended by a zero. The low seven bits are the
                // position and the top bit means dashed: 163 is position 35, dashed.
                const uint32_t b = side == 2 ? xsys_tieup(e, i) : xsys_tiedown(e, i);
                if (!b)
                    break;
                // note stays NIL and end_time 0, so tie_note ends this tie only at a chord within
                // TIE_TIME_SLACK of time 0 and drops it at a later one.
                tie_struct t{};
                t.pstaff = s;
                t.layer = layer;
                t.side = int16_t(side);
                t.x1 = t.x2 = x;
                t.position = int16_t(b & 127);
                t.dashed = int16_t((b >> 7) & 1);
                t.voice = int16_t(v);
                push(t);
            }
    }
}

// First ends at most one waiting tie at n, then starts n's own. In that order a note in the middle
// of a run of ties closes the old one before its new one joins the stack.
void tie_note(Node n, int16_t s, int layer, Node tsmod)
{
    Node d = ntdata_of(n);
    if (!d)
        return;
    const int32_t t = chord_time(n);
    Node cd = chord_cd(n);
    int ended = 0;
    for (tie_struct *r = tie_buffer; r < tiefree;) {
        if (r->pstaff != s || r->layer != layer) {
            ++r;
            continue;
        }
        // The time for an end note has passed, so the tie goes undrawn. For end_time 480, chords
        // from 430 to 530 can end it and 531 drops it.
        if (t > r->end_time + TIE_TIME_SLACK) {
            tiebye(r);
            continue;
        }
        // A bend tie is matched by its partner note, since its end may lie at another position.
        const bool ends = t >= r->end_time - TIE_TIME_SLACK &&
                          (r->bend ? find_partner_note(r->note, PARTNER_BENDTIE) == n : r->position == xmod7(n));
        if (!ends) {
            ++r;
            continue;
        }
        const int16_t start = tab_note(n) && !xrest(n) ? r->x1 : r->use_x2 ? r->x2 : r->x1;
        const int16_t end = tie_end_x(n, !r->use_x2);
        const int16_t ps = drawing_staff(n, s);
        drawtie(start, tie_y(n, r->side, ps), end, r->note, cd, r->bend, r->dashed, r->side, ps);
        tiebye(r);
        ended = 1;
        break;
    }
    // A hidden tab note may end a tie but starts none.
    if (tab_note(n) && hide_tab_note(n))
        return;
    if (xtie(n)) {
        tie_struct r{};
        const int side = tie_side(n);
        set_xtieup(d, side == 2);
        r.position = int16_t(xmod7(n));
        const int16_t gap = P(PARAM_SPACE_LEFT_BETWEEN_TIE_END_NOTE, n);
        if (tab_note(n) && !xrest(n)) {
            int16_t left, right;
            tabextent(n, &left, &right);
            r.x1 = r.x2 = int16_t(right + gap);
        } else {
            // x2 starts beyond the head and x1, in a cluster, beyond the stem's column;
            // mark_cluster_ties decides later which is used.
            r.x2 = int16_t(xhdx(d) + hdw(n, true) + gap);
            r.x1 = xcluster(d) ? int16_t(stem_x(n) + hdw(n, true) + gap) : r.x2;
            // The dots stand right of the head at the tie's height: the tie
            // keeps the same gap from the last dot as from a head.
            if (const int dots = shown_dots(n); dots && xnotehead(n) != PIANO_ROLL_HEAD) {
                const int16_t after = int16_t(
                    dotx(n) + P(dots == 1 ? PARAM_SPACE_GIVEN_WIDTH_DOT : PARAM_SPACE_GIVEN_WIDTH_DOUBLE, n) + gap);
                r.x1 = std::max(r.x1, after);
                r.x2 = std::max(r.x2, after);
            }
        }
        r.y = tie_y(n, side, s);
        // Widens the chord's extent so that it takes in the tie.
        if (cd) {
            if (side == 2)
                raise_hiy(cd, stmdir(n), r.y);
            else
                lower_loy(cd, stmdir(n), r.y);
        }
        r.side = int16_t(side);
        r.voice = int16_t(xvoice(n));
        r.note = n;
        r.pstaff = s;
        r.layer = layer;
        r.end_time = t + durashn(n, 0);
        r.bend = int16_t(xbendtie(n));
        r.dashed = int16_t(xdashtie(n));
        const int16_t ps = drawing_staff(n, s);
        // The hanging stub stands in for a tie arriving from the left, so it is left out when a
        // real one has just ended here.
        if (tsmod && xhangLtie(tsmod) && !ended) {
            const int16_t e = tie_end_x(n, true);
            drawtie(int16_t(e - P(PARAM_LENGTH_TIE_HANG_LEFT, n)), r.y, e, n, cd, r.bend, r.dashed, side, ps);
        }
        if (tsmod && xhangRtie(tsmod))
            drawtie(r.x1, r.y, int16_t(r.x1 + P(PARAM_LENGTH_TIE_HANG_RIGHT, n)), n, cd, r.bend, r.dashed, side,
                    ps);
        // A tie already drawn as a stub to the right, or wanted only on the left, must not wait
        // for an end note.
        if (!(tsmod && (xleftonlytie(tsmod) || xhangRtie(tsmod))))
            push(r);
    }
    // Comes after the push, because the counts must include this note's tie.
    if (xendscd(d))
        mark_cluster_ties(n, s, layer);
}

void mark_cluster_ties(Node n, int16_t s, int layer)
{
    if (!xcluster(ntdata_of(n)))
        return;
    int up = 0, down = 0;
    for (tie_struct *r = tie_buffer; r < tiefree; ++r)
        if (r->pstaff == s && r->layer == layer)
            (r->side == 2 ? up : down)++;
    for (tie_struct *r = tie_buffer; r < tiefree; ++r) {
        if (r->pstaff != s || r->layer != layer || !r->note)
            continue;
        // A lone upward tie from the chord's top note has free space beside the head and can start
        // at x2. The branch below does the same for a lone downward tie from the bottom note,
        // found by the previous note ending its chord. Ties carried in from the last system have
        // no note; they are counted but not marked.
        if (r->side == 2 && up == 1 && ends_staff_chord(r->note))
            r->use_x2 = 1;
        else if (r->side == 1 && down == 1 && ends_staff_chord(chain_prev(r->note)))
            r->use_x2 = 1;
    }
}

// Runs after the system's last tie_note. Each tie still waiting is drawn to the right edge and
// recorded again, so one that spans several systems is handed on from each to the next.
void tie_off_sys()
{
    systie_clear();
    Node first = chain_first(first_pstaff, 0);
    const int16_t xr = int16_t(system_right_x(first_pstaff) + P(PARAM_TIES_SLURS_OFF_SYSTEM, first));
    for (tie_struct *r = tie_buffer; r < tiefree;) {
        // Same test as in tie_note: a tie whose end time has passed is dropped, neither drawn nor
        // carried on.
        const int32_t w = staff_data[r->pstaff].spcnext[r->layer];
        if (w > r->end_time + TIE_TIME_SLACK) {
            tiebye(r);
            continue;
        }
        const int16_t ps = r->note ? drawing_staff(r->note, r->pstaff) : r->pstaff;
        drawtie(r->use_x2 ? r->x2 : r->x1, r->y, xr, NIL, NIL, 0, r->dashed, r->side, ps);
        systie_set(r->voice, r->side, r->position, r->dashed);
        ++r;
    }
}

// One beam group from its first to its last note along the staff chain:
// the notes, the main beam and then the secondary and partial beams and
// the stems that meet it. The line is fitted through the heads (leastsq),
// moved to sit well against the staff lines (beam_staff_fit) and shifted
// by the two user parameters.
#include <algorithm>

#include "engine/beam_group.h"
#include "engine/beams.h"
#include "engine/chain_walk.h"
#include "engine/chord_drawing.h"
#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "params/note_symbols.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/params_services.h"
#include "params/symbol_metrics.h"

int16_t beam_param(int16_t param, Node n) { return xval_int(param, n, nullptr); }

float beam_param_float(int16_t param, Node n) { return xval_float(param, n); }

// The stem offset is relative to the head, and both come from the note's layout record; without
// one the result is 0. draw_notes also relies on equal results to tell which notes share a chord.
int stem_x(Node n)
{
    Node d = ntdata_of(n);
    return d ? xhdx(d) + xstemxoff(d) : 0;
}

// The parameter is looked up at the last note of the stem group, so that the notes on one stem
// agree on the distance; a note without such a group answers for itself.
int beam_separation(Node n)
{
    Node g = stem_group_last(n, nullptr);
    return beam_param(PARAM_OFFSET_BETWEEN_SUCCESSIVE_BEAMS, g ? g : n);
}

// Keeps each answer for the life of the group, so the parameter lookup runs once per note although
// the method is const.
int BeamGroup::separation(Node n) const
{
    for (const auto &[note, sep] : separations_)
        if (note == n)
            return sep;
    int sep = beam_separation(n);
    separations_.emplace_back(n, sep);
    return sep;
}

bool tremolo_note(Node n, int *value, int *dots)
{
    return xtrembeam(n) && tremolo_display_value(n, value, dots);
}

// Counts are kept per stem direction, index 1 for up and 0 for down, so the two halves of a chord
// with both directions do not mix. A note without the chord record counts 0.
int beam_count(Node n, bool above)
{
    Node cd2 = chord_cd2(n);
    if (!cd2)
        return 0;
    int side = stem_dir_of(n) == STEM_UP ? 1 : 0;
    return above ? xabovebeam(cd2, side) : xbelowbeam(cd2, side);
}

void add_beam_count(Node n, bool above)
{
    Node cd2 = chord_cd2(n);
    if (!cd2)
        return;
    int side = stem_dir_of(n) == STEM_UP ? 1 : 0;
    if (above)
        set_xabovebeam(cd2, side, int8_t(xabovebeam(cd2, side) + 1));
    else
        set_xbelowbeam(cd2, side, int8_t(xbelowbeam(cd2, side) + 1));
}

void set_stem_beams(Node n, bool right, int count)
{
    Node cd = cddatptr(n);
    if (!cd || kind(cd) != CDDATA)
        return;
    // Values outside 0 to 7 are limited to that range before they are stored.
    unsigned c = unsigned(std::clamp(count, 0, 7));
    if (stem_dir_of(n) == STEM_UP)
        right ? set_xupright(cd, c) : set_xupleft(cd, c);
    else
        right ? set_xdnright(cd, c) : set_xdnleft(cd, c);
}

// With one stem direction the whole beam lies on beam_staff. In a mixed group stem-down chords
// belong to the upper staff and stem-up ones to the lower, so each end of the beam is tied to its
// own chord's staff, and the mode tells GE_line which case applies.
void beam_end_staff(const BeamGroup &g, const BeamChord &c, int16_t *staff, int *mode)
{
    if (!g.mixed) {
        *staff = g.beam_staff;
        *mode = 0;
    } else if (c.dir != STEM_UP) {
        *staff = g.upper;
        *mode = 2;
    } else {
        *staff = g.lower;
        *mode = 1;
    }
}

// Finds the left edge by testing what reaches farthest first: parenthesis, then accidental, then
// head or stem. The distance o applies to the first two and g to the last.
int16_t note_left_x(Node n, int16_t g, int16_t o)
{
    Node d = ntdata_of(n);
    if (xparen(n))
        return int16_t(parenleftx(n) - o);
    if (xaccplot(n) && xtabtyp(d) == 0)
        return int16_t(xhdx(d) - int(xaccx(d)) * 5 - o);
    // A stem-up head lies left of its stem, so its width counts too: stem at 200, head 30 wide and
    // g 5 give 165. With the stem down the stem is the left edge, giving 195.
    if (xstmdir(d) == STEM_UP)
        return int16_t(stem_x(n) - hdw(n, true) - g);
    return int16_t(stem_x(n) - g);
}

// The mirror image of note_left_x, with dots in place of the accidental and the head's width added
// for stem-down notes.
int16_t note_right_x(Node n, int16_t g, int16_t o)
{
    Node d = ntdata_of(n);
    if (xparen(n))
        return int16_t(parenrightx(n) + beam_param(PARAM_WIDTH_NOTE_HEAD_PARENTHESES, n) + o);
    if (int dots = shown_dots(n); dots && xtabtyp(d) == 0)
        return int16_t(dotx(n) +
                       beam_param(dots == 1 ? PARAM_SPACE_GIVEN_WIDTH_DOT : PARAM_SPACE_GIVEN_WIDTH_DOUBLE, n) + o);
    if (xstmdir(d) != STEM_DOWN)
        return int16_t(stem_x(n) + g);
    return int16_t(stem_x(n) + hdw(n, true) + g);
}

// Returns how far from the stem a tremolo beam begins or ends; side is 1 for the group's first
// note, measured rightward, and 0 for its last, measured leftward.
int16_t trem_beam_clip_compute(Node n, int value, int dots, int side)
{
    (void)dots;
    if (value >= 3)
        return beam_param(PARAM_TREMOLO_CLIP_QUARTER, n);
    if (value == 2)
        return beam_param(PARAM_TREMOLO_CLIP_HALF, n);
    if (value == 1) {
        int16_t gap = beam_param(PARAM_TREMOLO_CLIP_WHOLE, n);
        // The clip is added to or taken from the stem position later, so the note's edge is turned
        // into a distance from it: stem at 200 and right edge at 230 give 30.
        return int16_t(side == 1 ? note_right_x(n, gap, gap) - stem_x(n) : stem_x(n) - note_left_x(n, gap, gap));
    }
    report_error(4, "Confusion in trem_beam_clip_compute!");
    return 0;
}

namespace {

// A staff of the system: a beam end whose staff above or below would leave
// the system stays on the chord's own staff.
int16_t in_system(int staff, int16_t own)
{
    return staff >= first_pstaff && staff <= last_pstaff ? int16_t(staff) : own;
}

// True when last is reached no later than the end of first's staff chord.
bool one_chord(Node first, Node last)
{
    for (Node p = first; p; p = chain_next(p)) {
        // Tested before the chord's end, because last may itself be the note that ends the chord.
        if (p == last)
            return true;
        if (ends_staff_chord(p))
            return false;
    }
    return false;
}

void draw_note(BeamGroup &g, Node p, int16_t staff)
{
    if (xrest(p)) {
        drawrest(p, staff);
    } else {
        drawnote(p, staff);
        drawacc(p, staff);
        drawparens(p, staff);
        ledgerln(p, staff);
    }
    drawdots(p, staff);
    g.maxval = std::max(g.maxval, int(xlgval(p)));
    Node d = ntdata_of(p);
    // Sums positions per stem direction; printbeam turns them into averages, and the counts decide
    // whether the group is mixed.
    if (stem_dir_of(p) == STEM_UP) {
        g.up_x += xhdx(d), g.up_y += xhdy(d), ++g.up_count;
    } else {
        g.down_x += xhdx(d), g.down_y += xhdy(d), ++g.down_count;
    }
}

// The next note of the group. Inside a staff chord an end mark on a note
// below the last of its stem direction does not split the chord: two grace
// voices sounding together can leave one there, and the group still runs on
// to its last note.
Node next_in_group(Node p)
{
    for (Node n = p; !ends_staff_chord(n);) {
        n = chain_next(n);
        if (!n || endstf(n))
            break;
        // Notes of the other stem direction, or grace notes beside normal ones, are passed over as
        // not belonging to this group.
        if (xgrace(n) == xgrace(p) && stem_dir_of(n) == stem_dir_of(p))
            return n;
    }
    int16_t code = 3;
    return beam_next(p, &code);
}

// Every note of the group, chord by chord; false when the chain does not
// lead from first to last.
bool draw_notes(BeamGroup &g)
{
    Node p = g.first;
    for (int guard = 0; guard < 100000; ++guard) {
        // Stops when the chain ends before last, or at a node that is no note, a note without
        // layout, or a normal note in a grace group. The guard ends a walk that never arrives.
        if (!p || kind(p) != NOTE || !ntdata_of(p) || (g.grace && !xgrace(p))) {
            report_error(4, "Inconsistency in printbeam: first %lx, last %lx, ptr %lx",
                         (unsigned long)node_number(g.first), (unsigned long)node_number(g.last),
                         (unsigned long)(p ? node_number(p) : 0));
            return false;
        }
        // A change of stem position begins a new chord. Stems at 120, 120 and 180 make two chords,
        // covering entries 0 to 2 and 2 to 3 of g.notes, the end not included.
        if (g.chords.empty() || stem_x(p) != stem_x(g.chords.back().first)) {
            int dir = stem_dir_of(p);
            g.chords.push_back({p, p, dir == STEM_UP ? g.lower : g.upper, dir, int(xlgval(p)), bool(xrest(p)),
                                g.notes.size(), g.notes.size()});
        } else {
            g.chords.back().last = p;
        }
        g.notes.push_back(p);
        g.chords.back().end = g.notes.size();
        int16_t staff = g.chords.back().staff;
        // A note moved to the other staff goes the way its stem points, up for stem-up and down
        // for stem-down. beam_staff follows it, which places the beam of a group with one stem
        // direction.
        if (xother_staff(ntdata_of(p))) {
            int other = g.chords.back().dir == STEM_UP ? staff - 1 : staff + 1;
            staff = in_system(other, staff);
            g.beam_staff = staff;
        }
        draw_note(g, p, staff);
        if (p == g.last)
            return true;
        p = next_in_group(p);
    }
    return false;
}

// The user's last word on the line: a turn about the middle of the two end
// stems, then a shift.
void user_adjust(BeamGroup &g)
{
    double turn = beam_param_float(PARAM_OFFSET_ADD_FINAL_BEAM, g.last);
    if (turn != 0) {
        // The intercept is recomputed so that the line keeps its height at the middle. With stems
        // at 100 and 300, height 50 at 200 and a slope going from 0 to 0.1, the intercept becomes
        // 30.
        int m = (stem_x(g.first) + stem_x(g.last)) / 2;
        int ym = g.y_at(m);
        g.slope += turn;
        g.intercept = int32_t(std::trunc(ym - m * g.slope));
    }
    g.intercept += beam_param(PARAM_Y_OFFSET_ADD_FINAL, g.last);
}

void main_beam(BeamGroup &g)
{
    int half = g.w / 2;
    GE_line({.x1 = g.x_start, .y1 = g.y_at(g.x_start) - half, .ps1 = g.staff1, .yreloc = g.mode1,
             .x2 = g.x_end, .y2 = g.y_at(g.x_end) - half, .ps2 = g.staff2, .yreloc2 = g.mode2, .width = g.w,
             .clipx1 = g.clip_start, .clipx2 = g.clip_end + beam_param(PARAM_STEM_LINE_WIDTH, g.last),
             .code = GP_BEAM},
            g.first);
    // The main beam counts as one on each side of a stem, except to the left of the first chord
    // and to the right of the last.
    for (size_t i = 0; i < g.chords.size(); ++i) {
        set_stem_beams(g.chords[i].first, false, i == 0 ? 0 : 1);
        set_stem_beams(g.chords[i].first, true, i + 1 == g.chords.size() ? 0 : 1);
    }
}

} // namespace

void printbeam(Node first, Node last, int16_t s, int16_t l)
{
    int16_t open = 0, over = 0;
    beam_over_system_check(first, last, &open, &over);
    // A group within one staff chord has no second stem to reach, so it is drawn as a plain chord
    // unless its beam runs on from or into another system.
    bool single = one_chord(first, last);
    if (!open && !over && single) {
        printcd(first, last, s, l);
        return;
    }
    BeamGroup g;
    g.one_staff_chord = single;
    g.first = first;
    g.last = last;
    g.beam_staff = s;
    g.grace = xgrace(first);
    g.over = over;
    g.open = open;
    // s is the staff of the last note. With s 3, a stem-up last note makes the pair 2 and 3, a
    // stem-down one 3 and 4, as far as the system reaches. draw_notes needs both set to place its
    // chords.
    bool last_up = stem_dir_of(last) == STEM_UP;
    g.lower = last_up ? s : in_system(s + 1, s);
    g.upper = last_up ? in_system(s - 1, s) : s;
    if (!draw_notes(g) || g.chords.empty())
        return;
    if (g.up_count) {
        g.up_x /= g.up_count;
        g.up_y /= g.up_count;
    }
    if (g.down_count) {
        g.down_x /= g.down_count;
        g.down_y /= g.down_count;
    }
    // Settled before beam_end_staff, which reads it to choose the staff of each end.
    g.mixed = g.up_count >= 1 && g.down_count >= 1;
    g.edge = over || open;
    leastsq(g);
    beam_end_staff(g, g.chords.front(), &g.staff1, &g.mode1);
    beam_end_staff(g, g.chords.back(), &g.staff2, &g.mode2);

    g.w = beam_param(PARAM_STEM_CONNECTION_BEAM_LINE, first);
    int extend = beam_param(PARAM_EXTEND_BEAM_LINES_FAR, first);
    int clip = beam_param(PARAM_CLIP_MAIN_BEAM_LINE, first);
    int fx = stem_x(first), lx = stem_x(last);
    g.x_start = fx - extend;
    g.x_end = lx + extend;
    int value, dots;
    // tremolo_note fills in value before it is compared. A tremolo of value 1 to 3 takes its own
    // clip, while other notes use the ordinary one.
    g.clip_start = fx + (tremolo_note(first, &value, &dots) && value < 4 ? trem_beam_clip_compute(first, value, dots, 1)
                                                                        : clip);
    g.clip_end = lx - (tremolo_note(last, &value, &dots) && value < 4 ? trem_beam_clip_compute(last, value, dots, 0)
                                                                     : clip);
    // A beam coming from the system before starts further left; line and clip move by the same
    // amount, or the extra piece would be cut off.
    if (open) {
        g.x_start -= beam_param(PARAM_BEAMS_ONTO_START_SYSTEM, first);
        g.clip_start -= beam_param(PARAM_BEAMS_ONTO_START_SYSTEM, first);
    }
    if (over) {
        g.x_end += beam_param(PARAM_BEAMS_OFF_END_SYSTEM, last);
        g.clip_end += beam_param(PARAM_BEAMS_OFF_END_SYSTEM, last);
    }
    // Grace groups keep the line as leastsq left it. For the others the fit comes before
    // user_adjust, so that the user's turn and shift are applied to the final line and not altered
    // by it.
    if (!g.grace)
        beam_staff_fit(g);
    user_adjust(g);
    // Notes are drawn already; the beams follow once the line is final, and the stems come last
    // because they must meet it.
    main_beam(g);
    sub_beams(g);
    beamed_stems(g);
}

// Staccato, marcato, fermata and accent marks of a chord, each placed at
// the chord's stem x and stacked outside the extents already used on its
// side; the extents grow by each mark drawn.
#include "engine/marks.h"

#include <algorithm>

#include "engine/chain_walk.h"
#include "engine/chord_extents.h"
#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"
#include "params/symbol_metrics.h"

namespace {

int16_t P(int16_t param, Node n) { return xval_int(param, n, nullptr); }

// The last note of a stem group: it ends its staff chord or the next
// chain note has another stem direction.
bool ends_stem_group(Node n)
{
    if (ends_staff_chord(n))
        return true;
    Node q = chain_next(n);
    return !q || stem_dir_of(q) != stem_dir_of(n);
}

// Marks go on the stem side in a chord shared by opposite stems, else on
// the head side.
int head_side(Node n, Node cd)
{
    const int d = stmdir(n);
    return cd && xoppos(cd) ? d : (d == 3 ? 3 : 3 - d);
}

int16_t max_hiy(Node cd) { return int16_t(std::max(xuphiy(cd), xdownhiy(cd))); }
int16_t min_loy(Node cd) { return int16_t(std::min(xuploy(cd), xdownloy(cd))); }

// A mark outside the staff and the chord: its y, the extents widened by
// gap + height.
int16_t outside(Node n, Node cd, int side, int16_t ps, int16_t gap, int16_t height)
{
    const int dir = stmdir(n);
    if (side == 2) {
        const int16_t y = int16_t(std::max(max_hiy(cd), staff_bottom_y(ps, false)) + gap);
        raise_hiy(cd, dir, int16_t(y + height));
        return y;
    }
    const int16_t y = int16_t(std::min(min_loy(cd), staff_top_y(ps, false)) - gap - height);
    lower_loy(cd, dir, y);
    return y;
}

// Remainder with the sign of the divisor, for snapping to line positions.
int floor_mod(int a, int b)
{
    const int r = a % b;
    return r < 0 ? r + b : r;
}

} // namespace

int16_t mark_stem_x(Node n)
{
    Node d = ntdata_of(n);
    const int16_t stem = int16_t(xhdx(d) + xstemxoff(d));
    if (xstmdir(d) == 2)
        return int16_t(stem - hdw(n, false) - P(PARAM_X_OFFSET_ADDED_NORMAL_UP, n));
    return int16_t(stem - P(PARAM_X_OFFSET_ADDED_NORMAL_DOWN, n));
}

namespace {

int16_t staff_for(Node n, int side, int16_t s)
{
    Node cd = chord_cd(n);
    const int d = stmdir(n);
    if (side == d) {
        if (side == 2)
            return cd && xupbstem(cd) ? int16_t(s - 1) : s;
        return cd && xdnbstem(cd) ? int16_t(s + 1) : s;
    }
    if (side == 2)
        return xother_staff(ntdata_of(n)) ? int16_t(s + 1) : s;
    // Below an up stem: the lowest up-stem note of the chord decides.
    Node first = n;
    for (Node p = chain_prev(first); p && !ends_staff_chord(p); p = chain_prev(p))
        first = p;
    for (Node q = first; q; q = chain_next(q)) {
        if (stem_dir_of(q) == 2)
            return xother_staff(ntdata_of(q)) ? int16_t(s - 1) : s;
        if (ends_staff_chord(q))
            break;
    }
    return s;
}

} // namespace

// A neighbouring staff the system does not have (a damaged cross-staff
// flag) leaves the mark on the note's own staff.
int16_t mark_pstaff(Node n, int side, int16_t s)
{
    const int16_t ps = staff_for(n, side, s);
    return ps < first_pstaff || ps > last_pstaff ? s : ps;
}

void draw_marks_always(Node n, int16_t s, int flag)
{
    if (!ends_stem_group(n)) {
        report_error(4, "warning: calling draw_marks_always for note which is not last on stem");
        return;
    }
    if (xstacc(n))
        draw_staccato_marcato(n, PARAM_STACCATO_MARK, s);
    if (xmarc(n))
        draw_staccato_marcato(n, PARAM_MARCATO_MARK, s);
    if (int8_t(xtupl(n)) != 1)
        drawtupl(n, s, flag, 0);
}

void draw_marks_sometimes(Node n, int16_t s, int flag)
{
    if (!ends_stem_group(n)) {
        report_error(4, "warning: calling draw_marks_sometimes for note which is not last on stem");
        return;
    }
    if (xferm(n))
        draw_fermata_mark(n, s);
    if (xaccent(n))
        draw_accent_mark(n, s);
    if (int8_t(xtupl(n)) != 1)
        drawtupl(n, s, !flag, 1);
}

void draw_staccato_marcato(Node n, int16_t c, int16_t s)
{
    Node cd = chord_cd(n);
    if (xrest(n) || !cd)
        return;
    const int side = head_side(n, cd), dir = stmdir(n);
    const int16_t ps = mark_pstaff(n, side, s), x = mark_stem_x(n), sp = staff_data[ps].yspace;
    const bool piano_tab = staff_data[ps].stype == PIANO_TAB_STAFF;
    int16_t y;
    if (side == 2) {
        y = get_hiy(cd, dir);
        const int16_t top = staff_bottom_y(ps, false);
        if (y < top) {
            if (piano_tab) {
                int16_t uy, uw, ly, lw;
                piano_tab_lines_near_y(y, ps, &uy, &uw, &ly, &lw);
                if (uy)
                    y = uy;
            } else {
                y = int16_t(y + floor_mod(top - y, sp));
            }
        }
        y = int16_t(y + P(PARAM_SPACE_LEFT_BETWEEN_STACCATO, n));
        raise_hiy(cd, dir, int16_t(y + P(PARAM_SPACE_GIVEN_HEIGHT_STACCATO, n)));
    } else {
        y = get_loy(cd, dir);
        const int16_t bottom = staff_top_y(ps, false);
        if (y > bottom) {
            int r;
            if (piano_tab) {
                int16_t uy, uw, ly, lw;
                piano_tab_lines_near_y(y, ps, &uy, &uw, &ly, &lw);
                r = ly ? y - ly : 0;
            } else {
                r = floor_mod(y - bottom, sp);
            }
            y = int16_t(y - r - sp + P(PARAM_SPACE_LEFT_BETWEEN_STACCATO, n));
        } else {
            y = int16_t(y - (P(PARAM_SPACE_LEFT_BETWEEN_STACCATO, n) + P(PARAM_SPACE_GIVEN_HEIGHT_STACCATO, n)));
        }
        lower_loy(cd, dir, y);
    }
    GE_char({.x = x, .y = y, .pstaff = ps, .param = c, .code = GP_STACCATO}, n);
}

void draw_fermata_mark(Node n, int16_t s)
{
    Node cd = chord_cd(n);
    if (!cd)
        return;
    const int side = xoppos(cd) ? stmdir(n) : 2;
    const int16_t ps = mark_pstaff(n, side, s);
    const int16_t y = outside(n, cd, side, ps, P(PARAM_SPACE_LEFT_BETWEEN_FERMATA, n),
                              P(PARAM_SPACE_GIVEN_HEIGHT_FERMATA, n));
    GE_char({.x = mark_stem_x(n), .y = y, .pstaff = ps,
             .param = side == 2 ? PARAM_FERMATA_ABOVE_NOTE : PARAM_FERMATA_BELOW_NOTE, .code = GP_FERMATA},
            n);
}

void draw_accent_mark(Node n, int16_t s)
{
    Node cd = chord_cd(n);
    if (xrest(n) || !cd)
        return;
    const int side = head_side(n, cd);
    const int16_t ps = mark_pstaff(n, side, s);
    const int16_t param = xaccent(n) == 1 ? PARAM_ACCENT_H : side == 2 ? PARAM_ACCENT_ABOVE : PARAM_ACCENT_BELOW;
    const int16_t y = outside(n, cd, side, ps, P(PARAM_SPACE_LEFT_BETWEEN_ACCENT, n),
                              P(PARAM_SPACE_GIVEN_HEIGHT_ACCENT, n));
    GE_char({.x = mark_stem_x(n), .y = y, .pstaff = ps, .param = param, .code = GP_ACCENT}, n);
}

// Ties and slurs drawn as Bezier curves: the control points, the tie with
// its minimum length, and the slur with its ends at head or stem, its
// slope limit and its lift clear of the chords it passes.
#include "engine/curves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/chain_walk.h"
#include "engine/chord_extents.h"
#include "engine/ge_list.h"
#include "engine/spacing.h"
#include "engine/ties_pass.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/params_services.h"
#include "params/staff_geometry.h"

slur_struct slur_buffer[MAX_STAVES][CHAIN_LAYERS][SLUR_SLOTS];

slur_struct *slur_record(int s, int layer, int side, int grace)
{
    if (s < 0 || s >= MAX_STAVES || layer < 0 || layer >= CHAIN_LAYERS || (side != 1 && side != 2))
        return nullptr;
    return &slur_buffer[s][layer][(side - 1) * 2 + (grace ? 1 : 0)];
}

void clear_slur_buffer()
{
    for (auto &staff : slur_buffer)
        for (auto &layer : staff)
            for (slur_struct &r : layer)
                r = slur_struct{};
}

namespace {

// A control point of a curve between points far apart (a damaged file can
// place notes at the ends of the page's range) can fall outside a page
// coordinate: it is pinned to the range, never converted out of it.
int16_t page_coordinate(double v)
{
    return int16_t(std::clamp(std::trunc(v), double(INT16_MIN), double(INT16_MAX)));
}

int16_t P(int16_t param, Node n) { return xval_int(param, n, nullptr); }

// Angle and length of the chord from (x1, y1) to (x2, y2).
struct Chord {
    double cos, sin;
    int32_t length;
};

Chord chord_of(int x1, int y1, int x2, int y2)
{
    Chord c{0, 1, 0};
    if (x1 != x2) {
        double t = std::atan(double(y2 - y1) / double(x2 - x1));
        c.cos = std::cos(t);
        c.sin = std::sin(t);
    }
    c.length = int32_t(std::sqrt(double(x2 - x1) * (x2 - x1) + double(y2 - y1) * (y2 - y1)));
    return c;
}

// Both ends move outward by half of what the curve lacks of the shortest.
void lengthen(int16_t &x1, int16_t &x2, Node n)
{
    const int16_t shortest = P(PARAM_SHORTEST_TIE_OR_SLUR, n);
    if (x2 - x1 < shortest) {
        const int16_t half = int16_t((shortest - (x2 - x1)) / 2);
        x1 = int16_t(x1 - half);
        x2 = int16_t(x2 + half);
    }
}

struct Dashes {
    int16_t dash, gap, fat;
};

Dashes dashes(bool dashed, Node n)
{
    if (dashed)
        return {P(PARAM_DASH_LENGTH_DASHED_TIES, n), P(PARAM_LENGTH_GAP_BETWEEN_DASHES, n),
                P(PARAM_DASHED_CURVES_THICKER_CENTER, n)};
    return {0, 0, 1};
}

} // namespace

void slur_control_points(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Node note, int side, bool outline,
                         int16_t *c1x, int16_t *c1y, int16_t *c2x, int16_t *c2y)
{
    const Chord c = chord_of(x1, y1, x2, y2);
    const int32_t L = c.length;
    const int32_t l1 = P(PARAM_FIRST_SLUR_LENGTH_NEXT, note), l2 = P(PARAM_SECOND_SLUR_LENGTH_NEXT, note);
    const int32_t a1 = P(PARAM_SLUR_CONTROL_POINT_X_OFFSET_FIRST, note);
    const int32_t a2 = P(PARAM_SLUR_CONTROL_POINT_X_OFFSET_SECOND, note);
    const int32_t h1 = P(PARAM_SLUR_CONTROL_POINT_Y_OFFSET_FIRST, note);
    const int32_t h2 = P(PARAM_SLUR_CONTROL_POINT_Y_OFFSET_SECOND, note);
    int32_t a, h;
    if (l1 <= 0 || l2 <= l1) {
        // Lengths a user set out of order give no scale to divide by: the
        // offsets at the first length then hold for every slur.
        a = a1;
        h = h1;
    } else if (L > l2) {
        a = a2;
        h = h2;
    } else if (L > l1) {
        a = a1 + (L - l1) * (a2 - a1) / (l2 - l1);
        h = h1 + (L - l1) * (h2 - h1) / (l2 - l1);
    } else {
        a = L * a1 / l1;
        h = L * h1 / l1;
    }
    if (side == 1)
        h = -h;
    if (outline) {
        h /= 2;
        a = std::min(2 * a, L / 2 - 10);
    }
    *c1x = page_coordinate(x1 + a * c.cos - h * c.sin);
    *c1y = page_coordinate(y1 + a * c.sin + h * c.cos);
    *c2x = page_coordinate(x2 - a * c.cos - h * c.sin);
    *c2y = page_coordinate(y2 - a * c.sin + h * c.cos);
}

void bend_apex(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Node note, int side, int16_t *x, int16_t *y)
{
    const Chord c = chord_of(x1, y1, x2, y2);
    int32_t h = P(PARAM_HEIGHT_TIE_PITCH_BEND, note);
    if (side == 1)
        h = -h;
    *x = page_coordinate(x1 + (c.length / 2.0) * c.cos - h * c.sin);
    *y = page_coordinate(y1 + (c.length / 2.0) * c.sin + h * c.cos);
}

void drawtie(int16_t x1, int16_t y, int16_t x2, Node n, Node cd, int16_t bend, int16_t dashed, int side, int16_t s)
{
    if (!n)
        n = chain_first(s, 0);
    // The ends come a gap clear of the heads they join (or of the system's
    // end); a tie too short between close heads may take up that gap when
    // it lengthens, but not run over the heads.
    const int16_t gap = P(PARAM_SPACE_LEFT_BETWEEN_TIE_END_NOTE, n);
    const int16_t left = int16_t(x1 - gap), right = x2;
    x2 = int16_t(x2 - gap);
    lengthen(x1, x2, n);
    x1 = std::max(x1, left);
    x2 = std::min(x2, right);
    int16_t c1x, c1y, c2x, c2y;
    slur_control_points(x1, y, x2, y, n, side, true, &c1x, &c1y, &c2x, &c2y);
    if (cd) {
        const int dir = n ? stem_dir_of(n) : 2;
        if (side == 1) {
            if (c1y < xpreloy(cd)) {
                set_xpreloy(cd, c1y);
                set_xprex(cd, int16_t((x1 + x2) / 2));
            }
            lower_loy(cd, dir, y);
        } else {
            if (c1y > xprehiy(cd)) {
                set_xprehiy(cd, c1y);
                set_xprex(cd, int16_t((x1 + x2) / 2));
            }
            raise_hiy(cd, dir, y);
        }
    }
    const Dashes d = dashes(dashed, n);
    if (!bend) {
        slur_control_points(x1, y, x2, y, n, side, false, &c1x, &c1y, &c2x, &c2y);
        GE_curve({.x1 = x1, .y1 = y, .ps1 = s, .c1x = c1x, .c1y = c1y, .c2x = c2x, .c2y = c2y, .x2 = x2, .y2 = y,
                  .ps2 = s, .fat = d.fat, .dash = d.dash, .gap = d.gap, .code = GP_TIE},
                 n);
        return;
    }
    Node partner = find_partner_note(n, PARTNER_BENDTIE);
    if (!partner || !ntdata_of(partner) || !ntdata_of(n))
        return;
    const int16_t half = int16_t(P(PARAM_NOTE_HEAD_HEIGHT, n) / 2);
    draw_bend(n, partner, side, x1, int16_t(xhdy(ntdata_of(n)) + half), x2,
              int16_t(xhdy(ntdata_of(partner)) + half), d.dash, d.gap, s);
}

namespace {

// Height of the polyline (x1, y1), c1, c2, (x2, y2) at x.
int16_t polyline_y(const int16_t (&px)[4], const int16_t (&py)[4], int x)
{
    if (x <= px[0])
        return py[0];
    for (int i = 0; i < 3; ++i) {
        if (x <= px[i + 1]) {
            if (px[i + 1] == px[i])
                return py[i + 1];
            return int16_t(py[i] + int32_t(x - px[i]) * (py[i + 1] - py[i]) / (px[i + 1] - px[i]));
        }
    }
    return py[3];
}

struct Slur {
    int16_t x1, y1, x2, y2;
    int side;
    Node n;
    const slur_struct *r;
    bool start_open;
    Node endcd;
};

// How far the slur's outline must rise (side 2) or sink (side 1) to clear
// the chords it passes, 0 when it clears them all.
int16_t clearance(const Slur &sl)
{
    // A slur that starts and ends at one chord (a hanging slur) passes no
    // chord; the walk would otherwise run on past its end.
    if (!sl.start_open && sl.endcd == sl.r->head)
        return 0;
    int16_t cx[2], cy[2];
    slur_control_points(sl.x1, sl.y1, sl.x2, sl.y2, sl.n, sl.side, true, &cx[0], &cy[0], &cx[1], &cy[1]);
    const int16_t px[4] = {sl.x1, cx[0], cx[1], sl.x2}, py[4] = {sl.y1, cy[0], cy[1], sl.y2};
    int32_t most = 0;
    auto clash = [&](int x, int extent, Node at) {
        const int16_t h = polyline_y(px, py, x);
        const int32_t c = (sl.side == 2 ? extent - h : h - extent) + P(PARAM_SPACE_LEFT_BETWEEN_SLUR, at);
        most = std::max(most, c);
    };
    Node first = NIL, last = NIL;
    staff_chord_first_last(sl.r->head, &first, &last);
    Node note = sl.start_open ? first : (last ? chain_next(last) : NIL);
    while (note) {
        Node end = chord_last(note);
        Node cd = chord_cd(note);
        if (!cd) {
            report_error(4, "cddata logic error in drawtie");
            break;
        }
        if (cd != sl.endcd) {
            int extent;
            if (sl.r->flip)
                extent = sl.side == 1 ? xuploy(cd) : xdownhiy(cd);
            else
                extent = sl.side == 1 ? std::min(xuploy(cd), xdownloy(cd)) : std::max(xuphiy(cd), xdownhiy(cd));
            if (extent != HIY_UNSET && extent != LOY_UNSET)
                clash(xhdx(ntdata_of(end)), extent, end);
        }
        if (xprex(cd) > sl.x1) {
            const int extent = sl.side == 2 ? xprehiy(cd) : xpreloy(cd);
            if (extent != HIY_UNSET && extent != LOY_UNSET)
                clash(xprex(cd), extent, end);
        }
        if (cd == sl.endcd)
            break;
        note = chain_next(end);
    }
    return int16_t(std::min<int32_t>(most, 30000));
}

} // namespace

void drawslur(int16_t x2, int16_t y2, int16_t d2, int side, int grace, int16_t s, int layer, Node endcd)
{
    slur_struct *r = slur_record(s, layer, side, grace);
    if (!r || !r->head) {
        report_error(4, "NIL slurptr->head in drawtie!");
        if (r)
            *r = slur_struct{};
        return;
    }
    int16_t x1 = std::max<int16_t>(r->begx, 0), y1 = r->begy, d1 = r->stemoff;
    if (r->flip)
        side = 3 - side;
    Node first = NIL, n = NIL;
    staff_chord_first_last(r->head, &first, &n);
    if (!n)
        n = chain_first(s, 0);
    const int16_t ps = r->staff;
    const bool start_open = y1 == SLUR_CONTINUED;
    bool crossing = false;
    if (start_open)
        x1 = int16_t(get_reloc_startx() - P(PARAM_TIES_SLURS_ONTO_SYSTEM, n));
    if (start_open && y2 == SLUR_CONTINUED) {
        const int16_t sp = staff_data[ps].yspace;
        y1 = y2 = int16_t(side == 2 ? staff_bottom_y(ps, false) + sp : staff_top_y(ps, false) - sp);
        d1 = d2 = 0;
        crossing = true;
    } else if (start_open) {
        y1 = y2;
        d1 = d2;
    } else if (y2 == SLUR_CONTINUED) {
        y2 = y1;
        d2 = d1;
    }
    // Which pair of ends (head or stem end at each) lie closest in height:
    // 0 both at the heads, 1 the start at its stem, 2 the end, 3 both.
    const int e[4] = {std::abs(y2 - y1), std::abs(y2 - (y1 + d1)), std::abs((y2 + d2) - y1),
                      std::abs((y2 + d2) - (y1 + d1))};
    const int m = int(std::min_element(e, e + 4) - e);
    const bool crawl = r->crawl != 0;
    if (crawl || (m != 0 && (d1 == 0 || d2 == 0 || grace != 0))) {
        if (d1 && (crawl || m == 1 || m == 3)) {
            x1 = int16_t(x1 + P(PARAM_AMOUNT_SHORTEN_SLUR_ENDS, n));
            y1 = int16_t(y1 + d1);
        }
        if (d2 && (crawl || m == 2 || m == 3)) {
            x2 = int16_t(x2 - P(PARAM_AMOUNT_SHORTEN_SLUR_ENDS, n));
            y2 = int16_t(y2 + d2);
        }
    }
    if (x1 < x2) {
        const double most = xval_float(PARAM_MAX_SLOPE_SLURS, n);
        const int16_t rise = int16_t(most * (x2 - x1));
        if (std::abs(y2 - y1) > most * (x2 - x1)) {
            if (side == 2)
                (y1 < y2 ? y1 : y2) = int16_t(std::max(y1, y2) - rise);
            else
                (y1 > y2 ? y1 : y2) = int16_t(std::min(y1, y2) + rise);
        }
        lengthen(x1, x2, n);
        Slur sl{x1, y1, x2, y2, side, n, r, start_open, endcd};
        int16_t c = clearance(sl);
        if (P(PARAM_START_LONG_RAISED_SLURS, n) && sl.x2 - sl.x1 >= P(PARAM_MIN_SLUR_LENGTH_APPLYING, n) &&
            c >= 10) {
            // A long slur first tilts toward its clash: only the end on the
            // near side of the curve moves, never past the other's height.
            if (side == 2) {
                int16_t &low = sl.y1 < sl.y2 ? sl.y1 : sl.y2;
                low = int16_t(std::min<int>(low + c, std::max(sl.y1, sl.y2)));
            } else {
                int16_t &high = sl.y1 > sl.y2 ? sl.y1 : sl.y2;
                high = int16_t(std::max<int>(high - c, std::min(sl.y1, sl.y2)));
            }
            c = clearance(sl);
        }
        if (c > 0) {
            const int16_t dy = int16_t(side == 2 ? c : -c);
            sl.y1 = int16_t(sl.y1 + dy);
            sl.y2 = int16_t(sl.y2 + dy);
            if (c > 10) {
                const int16_t in = P(PARAM_AMOUNT_SHORTEN_EACH_END, n);
                sl.x1 = int16_t(sl.x1 + in);
                sl.x2 = int16_t(sl.x2 - in);
                lengthen(sl.x1, sl.x2, n);
            }
        }
        if (crossing)
            sl.y1 = sl.y2 = side == 2 ? std::max(sl.y1, sl.y2) : std::min(sl.y1, sl.y2);
        const Dashes d = dashes(r->dashed != 0, n);
        if (!r->bend) {
            int16_t c1x, c1y, c2x, c2y;
            slur_control_points(sl.x1, sl.y1, sl.x2, sl.y2, n, side, false, &c1x, &c1y, &c2x, &c2y);
            GE_curve({.x1 = sl.x1, .y1 = sl.y1, .ps1 = ps, .c1x = c1x, .c1y = c1y, .c2x = c2x, .c2y = c2y,
                      .x2 = sl.x2, .y2 = sl.y2, .ps2 = ps, .fat = d.fat, .dash = d.dash, .gap = d.gap,
                      .code = GP_SLUR},
                     n);
        } else if (Node partner = find_partner_note(n, PARTNER_BENDSLUR)) {
            draw_bend(n, partner, side, sl.x1, sl.y1, sl.x2, sl.y2, d.dash, d.gap, ps);
        }
    }
    r->head = r->tail = NIL;
    r->begx = r->begy = r->stemoff = 0;
}

void draw_pending_slurs(int16_t x)
{
    sysslur_clear();
    for (int16_t s = first_pstaff; s <= last_pstaff; ++s)
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer)
            for (int side = 1; side <= 2; ++side)
                for (int slot = 0; slot <= 1; ++slot) {
                    slur_struct *r = slur_record(s, layer, side, slot);
                    if (!r || !r->head)
                        continue;
                    set_xslurstart(r->head, xslurstart(r->head) | uint32_t(side));
                    const slur_struct kept = *r;
                    drawslur(x, SLUR_CONTINUED, 0, side, slot, s, layer, NIL);
                    if (staff_data[s].stype == 0)
                        sysslur_set(kept.voice, side, kept.flip, 1, kept.bend, kept.dashed, kept.crawl);
                }
}

// One staff chord (or one stem group of it) into graphic elements: the
// note parts of every note, then the stem with its flag, tremolo and grace
// slash; a rest's character, or the whole-measure rest left pending until
// the measure's end is known.
#include <algorithm>
#include <set>
#include <string>

#include "engine/beams.h"
#include "engine/chord_drawing.h"
#include "engine/chord_extents.h"
#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "params/note_symbols.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"

namespace {

std::set<std::string> reported;

int16_t P(int16_t param, Node n) { return xval_int(param, n, nullptr); }

// Stems grow by the tremolo extension; a flagged note takes the longer one.
int tremolo_extension(Node n)
{
    return P(xlgval(n) < 4 ? PARAM_EXTEND_STEM_LENGTH_TREMOLO_UNFLAGGED
                           : PARAM_EXTEND_STEM_LENGTH_TREMOLO_FLAGGED,
             n);
}

int stem_attach(Node n, int direction) { return P(stem_offset_param(n, direction), n); }

int16_t clamp16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

// The staff a note is drawn on: a cross-staff note sits on the staff its
// stem points to. At the system's edge there is no such staff, and the
// note stays on its own rather than reading a staff record that is not
// there.
int16_t drawing_staff(Node p, int16_t s)
{
    Node d = ntdata_of(p);
    if (!xother_staff(d))
        return s;
    int other = xstmdir(d) == STEM_UP ? s - 1 : xstmdir(d) == STEM_DOWN ? s + 1 : s;
    return other >= first_pstaff && other <= last_pstaff ? int16_t(other) : s;
}

void stem_down(Node first, Node last, Node cd, int16_t s, int l, int x)
{
    int mid = staff_data[s].ymid;
    int top = xhdy(ntdata_of(last)) + stem_attach(last, 1);
    int bottom = xhdy(ntdata_of(first)) - P(PARAM_NORMAL_LENGTH_NOTE_STEMS, first);
    if (xtremolo(first))
        bottom -= tremolo_extension(first);
    if (l == 0 && !xgrace(first) && mid < bottom)
        bottom = mid;
    // The first part of a chord split by stem direction reaches past the
    // second part's first head, so a flag does not collide with it.
    if (xlgval(last) > 3 && !ends_staff_chord(last))
        if (Node after = chain_next(last))
            bottom = std::min(bottom, xhdy(ntdata_of(after)) - P(PARAM_NORMAL_LENGTH_NOTE_STEMS, last));
    int16_t low_staff = int16_t(s + xdnbstem(cd));
    draw_down_flag(first, clamp16(bottom), low_staff);
    lower_loy(cd, STEM_DOWN, clamp16(bottom));
    raise_hiy(cd, STEM_DOWN, clamp16(xhdy(ntdata_of(last)) + P(PARAM_NOTE_HEAD_HEIGHT, last)));
    GE_line({.x1 = x, .y1 = bottom, .ps1 = low_staff, .x2 = x, .y2 = top, .ps2 = s,
             .width = P(PARAM_STEM_LINE_WIDTH, last), .code = GP_STEM_DOWN},
            last);
    if (xtremolo(first))
        plot_tremolo(first, low_staff, int16_t(x), clamp16(bottom + tremolo_yoffset(last, 0)));
    if (xgrace(first) && !xnoslash(first))
        plot_slash(last, low_staff, int16_t(x), clamp16(bottom), 1, 0);
}

void stem_up(Node first, Node last, Node cd, int16_t s, int l, int x)
{
    int mid = staff_data[s].ymid;
    int length = P(PARAM_NORMAL_LENGTH_NOTE_STEMS, last) + P(PARAM_NOTE_HEAD_HEIGHT, last);
    int top = xhdy(ntdata_of(last)) + length;
    if (xtremolo(last))
        top += tremolo_extension(last);
    if (l == 0 && !xgrace(first) && mid > top)
        top = mid;
    if (xlgval(first) > 3)
        if (Node before = chain_prev(first); before && !ends_staff_chord(before))
            top = std::max(top, xhdy(ntdata_of(before)) + P(PARAM_NORMAL_LENGTH_NOTE_STEMS, before) +
                                    P(PARAM_NOTE_HEAD_HEIGHT, before));
    int bottom = xhdy(ntdata_of(first)) + stem_attach(first, 2);
    int16_t high_staff = int16_t(s - xupbstem(cd));
    draw_flags(first, clamp16(top), high_staff);
    lower_loy(cd, STEM_UP, xhdy(ntdata_of(first)));
    raise_hiy(cd, STEM_UP, clamp16(top));
    GE_line({.x1 = x, .y1 = bottom, .ps1 = s, .x2 = x, .y2 = top, .ps2 = high_staff,
             .width = P(PARAM_STEM_LINE_WIDTH, first), .code = GP_STEM_UP},
            first);
    if (xtremolo(first))
        plot_tremolo(last, high_staff, int16_t(x), clamp16(top - tremolo_yoffset(last, 0)));
    if (xgrace(first) && !xnoslash(first))
        plot_slash(last, high_staff, int16_t(x), clamp16(top), 0, 0);
}

// A stemless chord (whole notes, breves, stemless tablature): its tremolo
// strokes stand clear of the head on the stem side.
void stemless(Node first, Node last, Node cd, int16_t s)
{
    int side = xstmdir(ntdata_of(first)) == STEM_UP ? STEM_UP : STEM_DOWN;
    lower_loy(cd, side, xhdy(ntdata_of(first)));
    raise_hiy(cd, side, clamp16(xhdy(ntdata_of(last)) + P(PARAM_NOTE_HEAD_HEIGHT, last)));
    if (!xtremolo(first))
        return;
    int clearance = P(PARAM_HEIGHT_GIVEN_TREMOLO, first) + P(PARAM_Y_OFFSET_NOTE_TREMOLO, last);
    if (side == STEM_DOWN) {
        int x = xhdx(ntdata_of(first)) + hdw(first, 0) / 2;
        int y = xhdy(ntdata_of(first)) - clearance;
        plot_tremolo(first, int16_t(s + xdnbstem(cd)), int16_t(x), clamp16(y));
        lower_loy(cd, STEM_DOWN, clamp16(y));
    } else {
        int x = xhdx(ntdata_of(last)) + hdw(last, 0) / 2;
        int y = xhdy(ntdata_of(last)) + P(PARAM_NOTE_HEAD_HEIGHT, last) + clearance;
        plot_tremolo(last, int16_t(s - xupbstem(cd)), int16_t(x), clamp16(y));
        raise_hiy(cd, STEM_UP, clamp16(y));
    }
}

void rest_chord(Node first, Node last, Node cd, int16_t s, int l)
{
    if (first != last)
        report_error(4, "printcd: Two rests for same stem direction");
    Node d = ntdata_of(first);
    int side = xstmdir(d) == STEM_UP ? STEM_UP : STEM_DOWN;
    lower_loy(cd, side, clamp16(xhdy(d) - rest_descend_size(first, 0)));
    raise_hiy(cd, side, clamp16(xhdy(d) + rest_ascend_size(first, 0)));
    if (xrestchar(d) == 1 || xrestchar(d) == 2) {
        if (s >= 0 && s < MAX_STAVES && l >= 0 && l < CHAIN_LAYERS)
            staff_data[s].drawaux[l] = int32_t(first.ix);
        return;
    }
    drawrest(first, s);
    drawdots(first, s);
}

void printcd_unbeamed(Node first, Node last, int16_t s, int l)
{
    Node cd = cddatptr(last);
    if (!cd || s < 0 || s >= MAX_STAVES) {
        report_error(4, "printcd: chord without its layout data");
        return;
    }
    Node fd = ntdata_of(first);
    if (xstmdir(fd) == STEM_UP) {
        set_xupleft(cd, 0);
        set_xupright(cd, 0);
    } else {
        set_xdnleft(cd, 0);
        set_xdnright(cd, 0);
    }
    if (xrest(first)) {
        rest_chord(first, last, cd, s, l);
        return;
    }
    for (Node p = first; p; p = p == last ? NIL : chain_next(p)) {
        int16_t ps = drawing_staff(p, s);
        drawnote(p, ps);
        drawacc(p, ps);
        drawparens(p, ps);
        drawdots(p, ps);
        ledgerln(p, ps);
    }
    if (xlgval(first) > 1 && !xnostem(first) && xtabtyp(fd) != 2) {
        int x = xhdx(fd) + xstemxoff(fd);
        if (xstmdir(fd) != STEM_UP)
            stem_down(first, last, cd, s, l, x);
        else
            stem_up(first, last, cd, s, l, x);
    } else {
        stemless(first, last, cd, s);
    }
}

} // namespace

void begin_drawing_reports() { reported.clear(); }

bool drawing_report_once(const char *key) { return reported.insert(key).second; }

void printcd(Node first, Node last, int16_t s, int16_t l)
{
    if (xlgval(first) >= 4) {
        int16_t open = 0, over = 0;
        beam_over_system_check(first, last, &open, &over);
        if (open || over) {
            printbeam(first, last, s, l);
            return;
        }
    }
    printcd_unbeamed(first, last, s, l);
}

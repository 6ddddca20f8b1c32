// The parts of one note of a staff chord: its head (or tablature number or
// piano-roll line), its rest character, accidentals, parentheses, dots and
// ledger lines. Each reads the positions placement and spacing left in the
// note's NTDATA.
#include <algorithm>
#include <cstdio>

#include "engine/chain_walk.h"
#include "engine/chord_drawing.h"
#include "engine/ge_list.h"
#include "midi/midi_services.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "params/font_codes.h"
#include "params/note_symbols.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"
#include "params/symbol_metrics.h"

namespace {

constexpr unsigned PIANO_ROLL_HEAD = 7;
constexpr int SPACC_MAX = 15;

int16_t P(int16_t param, Node n) { return xval_int(param, n, nullptr); }

const SDATA &staff_of(int16_t ps)
{
    return staff_data[ps >= 0 && ps < MAX_STAVES ? ps : 0];
}

bool is_tab(Node d) { return xtabtyp(d) == 1 || xtabtyp(d) == 2; }

// The sum of xttn over the voice's notes from n (excluded) back to the
// system's ENDSYST, and from n (included) on to the next one.
void system_times(Node n, int64_t *before, int64_t *from)
{
    *before = *from = 0;
    for (Node p = back(n); p && kind(p) != ENDSYST; p = back(p))
        if (kind(p) == NOTE)
            *before += xttn(p);
    for (Node p = n; p && kind(p) != ENDSYST; p = next(p))
        if (kind(p) == NOTE)
            *from += xttn(p);
}

void piano_roll_line(Node n, int16_t ps)
{
    int64_t t0, rest;
    system_times(n, &t0, &rest);
    int64_t total = t0 + rest;
    // Only grace notes (or a damaged voice) leave no time to share out.
    if (total <= 0)
        return;
    int start = staff_data[first_pstaff].notes_x;
    double width = system_right_x(first_pstaff) - start;
    // A note played far longer than its system lasts (or times that do not
    // add up) still draws a line the page can hold.
    auto on_page = [](double x) { return int(std::clamp(x, -32768.0, 32767.0)); };
    int x1 = on_page(start + double(t0) / double(total) * width);
    int x2 = on_page(x1 + double(xlength(n)) / double(total) * width);
    int y = xhdy(ntdata_of(n));
    GE_line({.x1 = x1, .y1 = y, .ps1 = ps, .x2 = x2, .y2 = y, .ps2 = ps,
             .width = P(PARAM_PIANO_ROLL_WIDTH, n), .code = GP_TAB_NOTE_LINE},
            n);
}

int16_t tab_font_param(Node n) { return xthumb(n) ? PARAM_FONT_THUMB_GUITAR_TAB : PARAM_FONT_GUITAR_TAB; }

void fret_text(Node n, char (&text)[8])
{
    std::snprintf(text, sizeof text, "%hd", tab_string_offset(n, int(xtabstr(ntdata_of(n)))));
}

void tab_number(Node n, int16_t ps)
{
    if (hide_tab_note(n))
        return;
    Node d = ntdata_of(n);
    int16_t left, right;
    tabextent(n, &left, &right);
    if (int e = P(PARAM_LENGTH_STAFF_ERASE_AROUND, n)) {
        int y = xhdy(d) + staff_of(ps).yspace / 2 - 10;
        GE_line({.drawmode = BICMODE, .x1 = left - e, .y1 = y, .ps1 = ps, .x2 = right + e, .y2 = y,
                 .ps2 = ps, .width = 20, .code = GP_TAB_WHITEOUT},
                n);
    }
    char text[8];
    fret_text(n, text);
    ParamChar c = xval_char(tab_font_param(n), n, nullptr);
    GE_string({.x = left, .y = xhdy(d) + c.y, .pstaff = ps, .font = OrlanToMacFont(c.font),
               .charset = c.charset, .size = c.size, .style = c.style, .colour = -1, .text = text,
               .code = GP_FRET_NUMBER},
              n);
}

// The rest character of a rest in the by-duration mode, for a rest whose
// mode no rule defines.
int16_t rest_by_duration(Node r)
{
    static constexpr int16_t table[9] = {PARAM_DOUBLE_WHOLE_REST, PARAM_WHOLE_REST, PARAM_HALF_REST,
                                         PARAM_QUARTER_REST,      PARAM_EIGHTH_REST, PARAM_REST_16TH,
                                         PARAM_REST_32ND,         PARAM_REST_64TH,   PARAM_REST_128TH};
    unsigned code = xlgval(r);
    return code <= 8 ? table[code] : 0;
}

} // namespace

void drawnote(Node n, int16_t ps)
{
    Node d = ntdata_of(n);
    if (xnotehead(n) == PIANO_ROLL_HEAD) {
        piano_roll_line(n, ps);
        return;
    }
    if (is_tab(d) && xnotehead(n) == 0 && !xrest(n)) {
        tab_number(n, ps);
        return;
    }
    int16_t param = note_symbol_param(n, false);
    if (!param) {
        if (drawing_report_once("head"))
            report_error(4, "No head character for duration code %hd", int16_t(xlgval(n)));
        return;
    }
    GE_char({.x = xhdx(d), .y = xhdy(d), .pstaff = ps, .param = param, .colour = -1,
             .code = GP_NOTE_HEAD},
            n);
}

void drawrest(Node r, int16_t ps)
{
    Node d = ntdata_of(r);
    if (xhider(r) || xnotehead(r) == PIANO_ROLL_HEAD || xtabtyp(d) == 2)
        return;
    int16_t param = note_symbol_param(r, false);
    if (!param && xrestchar(d) == 3)
        param = rest_by_duration(r);
    if (!param || xrestchar(d) == 3 || xlgval(r) > 8) {
        if (drawing_report_once("rest"))
            report_error(4, "Rest with mode %hd and duration code %hd drawn by its duration",
                         int16_t(xrestchar(d)), int16_t(xlgval(r)));
        if (!param)
            return;
    }
    GE_char({.x = xhdx(d), .y = xhdy(d), .pstaff = ps, .param = param, .colour = -1, .code = GP_REST}, r);
}

int16_t dotx(Node n)
{
    Node d = ntdata_of(n);
    if (xrest(n))
        return int16_t(xhdx(d) + rest_width(n, 0) + P(PARAM_SPACE_LEFT_BETWEEN_NOTE_DOT, n));
    Node g = stem_group_last(n, nullptr);
    if (!g)
        g = n;
    int x;
    if (xcluster(d))
        x = xhdx(d) + xstemxoff(d) + hdw(g, 1);
    else if (xstmdir(d) != STEM_UP)
        x = xhdx(d) + hdw(g, 1);
    else
        x = xhdx(d) + hdw(n, 1);
    return int16_t(x + P(PARAM_SPACE_LEFT_BETWEEN_NOTE_DOT, g));
}

void drawdots(Node n, int16_t ps)
{
    Node d = ntdata_of(n);
    if ((xrest(n) && xhider(n)) || xtabtyp(d) == 2 || xnotehead(n) == PIANO_ROLL_HEAD)
        return;
    int dots = shown_dots(n);
    if (!dots)
        return;
    int16_t param = dots == 1 ? PARAM_DOT_DOTTED_NOTES : PARAM_DOUBLE_DOT;
    int sp = staff_of(ps).yspace;
    int r = (xhdy(d) - staff_top_y(ps, false)) % sp;
    if (r < 0)
        r = -r;
    else if (r > 0)
        r = sp - r;
    int y = xhdy(d) + r;
    Node cd = cddatptr(n);
    if (r && xstmdir(d) != STEM_UP && cd && xoppos(cd) && P(PARAM_DOTS_OK_BELOW_LINE, n)) {
        // A stem-up note of the same step and place carries the dot.
        for (Node p = n;; p = chain_next(p)) {
            Node pd = ntdata_of(p);
            if (p != n && xstmdir(pd) == STEM_UP && xmod7(p) == xmod7(n) && xhdx(pd) == xhdx(d))
                return;
            if (ends_staff_chord(p) || !chain_next(p)) {
                y -= sp;
                break;
            }
        }
    } else if (r && !ends_staff_chord(n)) {
        Node q = chain_next(n);
        if (q && xdots(q) && xmod7(q) == xmod7(n) + 1)
            y -= sp;
    }
    if (xrest(n) && xlgval(n) >= 6)
        y += sp;
    GE_char({.x = dotx(n), .y = y, .pstaff = ps, .param = param, .colour = -1, .code = GP_DOT}, n);
}

void drawacc(Node n, int16_t ps)
{
    Node d = ntdata_of(n);
    if (!xaccplot(n) || !xacc(n) || xtabtyp(d) != 0)
        return;
    int code = int(xacc(n));
    if (code > 5) {
        // A damaged piece would otherwise stop the user at every note of
        // every format.
        if (drawing_report_once("accidental"))
            report_error(2, "No character for accidental number %hd; accidental omitted.", int16_t(code));
        return;
    }
    // An accidental placement could not place is left out rather than
    // drawn far to the left of its head.
    if (xaccx(d) == ACCIDENTAL_UNPLACED)
        return;
    int x = xhdx(d) - int(xaccx(d)) * 5;
    int y = xhdy(d);
    // Only a SPACC in front of this note, after the previous one, belongs to
    // it: one further back would dress every later accidental of the system.
    Node spacc = in_run(SPACC, n);
    if (!spacc) {
        GE_char({.x = x, .y = y, .pstaff = ps, .param = accidental_param(int16_t(code)), .code = GP_ACCIDENTAL}, n);
        return;
    }
    int count = int(xnumspacc(spacc));
    if (count < 1 || count > SPACC_MAX)
        report_error(4, "drawacc finds xnumspacc(%lx) out of range: %hd", (unsigned long)node_number(spacc),
                     int16_t(count));
    // The reader keeps at most 15 codes; a count of 0 draws nothing.
    if (count > SPACC_MAX)
        count = SPACC_MAX;
    const SDATA &sd = staff_of(ps);
    for (int i = 0; i < count; ++i) {
        int16_t c = int8_t(xspacc(spacc, i));
        int16_t param = accidental_param(c);
        if (!param)
            continue;
        GE_char({.x = x, .y = y, .pstaff = ps, .param = param, .code = GP_ACCIDENTAL}, n);
        x += accidental_width(n, &sd, c, NIL);
    }
}

int16_t parenleftx(Node n)
{
    Node d = ntdata_of(n);
    int w = P(PARAM_WIDTH_NOTE_HEAD_PARENTHESES, n);
    if (is_tab(d)) {
        int16_t left, right;
        tabextent(n, &left, &right);
        return int16_t(left - w);
    }
    if (xaccplot(n) && xtabtyp(d) != 3)
        return int16_t(xhdx(d) - int(xaccx(d)) * 5 - w);
    if (!xcluster(d))
        return int16_t(xhdx(d) - w);
    Node g = stem_group_last(n, nullptr);
    return int16_t(xhdx(d) + xstemxoff(d) - hdw(g ? g : n, 1) - w);
}

int16_t parenrightx(Node n)
{
    Node d = ntdata_of(n);
    if (is_tab(d)) {
        int16_t left, right;
        tabextent(n, &left, &right);
        return right;
    }
    if (xdots(n))
        return int16_t(dotx(n) + P(xdots(n) == 1 ? PARAM_SPACE_GIVEN_WIDTH_DOT : PARAM_SPACE_GIVEN_WIDTH_DOUBLE, n));
    if (xcluster(d)) {
        Node g = stem_group_last(n, nullptr);
        return int16_t(xhdx(d) + xstemxoff(d) + hdw(g ? g : n, 1));
    }
    return int16_t(xhdx(d) + hdw(n, 1));
}

void drawparens(Node n, int16_t ps)
{
    if (xrest(n) || !xparen(n))
        return;
    Node d = ntdata_of(n);
    bool tab = is_tab(d);
    int16_t left = tab ? PARAM_PARENTHESIS_LEFT_GUITAR_TAB : PARAM_PARENTHESIS_LEFT_STANDARD_NOTATION;
    int16_t right = tab ? PARAM_PARENTHESIS_RIGHT_GUITAR_TAB : PARAM_PARENTHESIS_RIGHT_STANDARD_NOTATION;
    if (xparen(n) & 1)
        GE_char({.x = parenleftx(n), .y = xhdy(d), .pstaff = ps, .param = left, .colour = -1,
                 .code = GP_HEAD_PARENS},
                n);
    if (xparen(n) & 2)
        GE_char({.x = parenrightx(n), .y = xhdy(d), .pstaff = ps, .param = right, .colour = -1,
                 .code = GP_HEAD_PARENS},
                n);
}

void ledgerln(Node n, int16_t ps)
{
    if (xrest(n))
        return;
    Node d = ntdata_of(n);
    const SDATA &sd = staff_of(ps);
    int y0 = xhdy(d);
    // Most heads stand on the staff: the lines' ends are measured only once
    // a head turns out to need one.
    int x1 = 0, x2 = 0;
    bool measured = false;
    auto line = [&](int y, int width, int code) {
        if (!measured) {
            int x = xhdx(d);
            x1 = x - P(PARAM_LEDGER_LINE_LENGTH_LEFT, n);
            x2 = x + hdw(n, 1) + P(PARAM_LEDGER_LINE_LENGTH_RIGHT, n);
            measured = true;
        }
        GE_line({.x1 = x1, .y1 = y, .ps1 = ps, .x2 = x2, .y2 = y, .ps2 = ps, .width = width, .code = code}, n);
    };
    if (sd.stype == PIANO_TAB_STAFF) {
        int lo, hi;
        piano_tab_pitch_range(ps, &lo, &hi);
        int k = nearest_semitone(int16_t(xpitch(n)));
        int from = 0, to = -1;
        if (k > hi)
            from = hi + 1, to = k + 1;
        else if (k < lo)
            from = k - 1, to = lo - 1;
        for (int q = from; q <= to; ++q)
            if (int w = piano_tab_line_kind(q, ps))
                line(pitch_to_staff_y(q, ps) - w / 2, w, GP_LEDGER_FIRST + 1);
        return;
    }
    int sp = sd.yspace;
    if (sp <= 0)
        return;
    int width = 0;
    bool width_known = false;
    auto ledger = [&](int y) {
        if (!width_known) {
            width = P(PARAM_LEDGER_LINE_WIDTH, n);
            width_known = true;
        }
        line(y, width, GP_LEDGER_FIRST);
    };
    if (y0 < sd.ymid) {
        for (int y = staff_top_y(ps, false) - sp; y > y0; y -= sp)
            ledger(y);
    } else {
        for (int y = staff_bottom_y(ps, false) + sp; y < y0 + sp; y += sp)
            ledger(y);
    }
}

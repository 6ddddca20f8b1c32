// Pitch-bend marks, glissando lines, and the partner note that a glissando,
// bend tie or bend slur leads to in the next voice chord.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/beams.h"
#include "engine/chain_walk.h"
#include "engine/curves.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "engine/ties_pass.h"
#include "model/chords.h"
#include "model/fields.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/params_services.h"
#include "params/staff_geometry.h"
#include "params/symbol_metrics.h"

namespace {

int16_t P(int16_t param, Node n) { return xval_int(param, n, nullptr); }

// Any field other than the first two is answered as a bend slur.
bool has_partner_field(Node n, int field)
{
    switch (field) {
    case PARTNER_GLISS:
        return xgliss(n);
    case PARTNER_BENDTIE:
        return xbendtie(n);
    default:
        return xbendslur(n);
    }
}

bool sounding(Node n) { return kind(n) == NOTE && !xrest(n); }

// The notes of the voice chord from first to last, in list order.
template <class F> void each_note(Node first, Node last, F f)
{
    for (Node p = first; p; p = next(p)) {
        if (sounding(p))
            f(p);
        if (p == last)
            break;
    }
}

// Placed on this page's staff chains: it has its layout records.
bool placed(Node n) { return n && ntdata_of(n) && chord_cd(n); }

int16_t head_y(Node n) { return int16_t(xhdy(ntdata_of(n))); }
int16_t stem_x(Node n) { return int16_t(xhdx(ntdata_of(n)) + xstemxoff(ntdata_of(n))); }
// Types 1 and 2 count as tablature here; other values get the treatment of ordinary notation.
bool on_tablature(Node n)
{
    const int t = int(xtabtyp(ntdata_of(n)));
    return t == 1 || t == 2;
}

} // namespace

// Pairs notes by rank. It counts the lower notes of the chord that carry the same mark, then looks
// in the next chord for the note with that many notes below it. If only the upper two of three
// notes have a glissando, the top one has rank 1 and leads to the second lowest note of the next
// chord.
Node find_partner_note(Node n, int field)
{
    if (!n || kind(n) != NOTE)
        return NIL;
    Node first, last;
    voice_chord(n, &first, &last);
    if (!last)
        return NIL;
    int below = 0;
    each_note(first, last, [&](Node p) {
        if (xpitch(p) < xpitch(n) && has_partner_field(p, field))
            ++below;
    });
    // Rests are notes too and end this search. If the chord found has no sounding note, final
    // stays NIL and so does the result.
    Node start = next(last);
    while (start && kind(start) != NOTE)
        start = next(start);
    if (!start)
        return NIL;
    Node nfirst, nlast;
    voice_chord(start, &nfirst, &nlast);
    Node found = NIL, final = NIL;
    each_note(nfirst, nlast, [&](Node p) {
        final = p;
        if (found)
            return;
        int under = 0;
        // Equal pitches share a rank, so a rank can be missing: pitches a, a and a higher b have
        // 0, 0 and 2 notes below them.
        each_note(nfirst, nlast, [&](Node q) { under += xpitch(q) < xpitch(p); });
        if (under == below)
            found = p;
    });
    // When no note has the wanted rank, as when the next chord is smaller, the last sounding note
    // in list order stands in.
    return found ? found : final;
}

// Has two forms: an angled line through an apex, or on tablature a symbol beside the number with a
// label for the size of the bend. The end points, dash and gap matter only to the first.
void draw_bend(Node n, Node p, int side, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t dash, int16_t gap,
               int16_t s)
{
    // Without a placed partner there is no pitch to compare, so a tablature note then gets the
    // lines as well. This test also covers a null p.
    if (!on_tablature(n) || !placed(p)) {
        int16_t ax, ay;
        bend_apex(x1, y1, x2, y2, n, side, &ax, &ay);
        const int16_t w = P(PARAM_WIDTH_LINES_TIE_PITCH, n);
        GE_line({.x1 = x1, .y1 = y1, .ps1 = s, .x2 = ax, .y2 = ay, .ps2 = s, .width = w, .dash = dash, .gap = gap,
                 .code = GP_BEND},
                n);
        GE_line({.x1 = ax, .y1 = ay, .ps1 = s, .x2 = x2, .y2 = y2, .ps2 = s, .width = w, .dash = dash, .gap = gap,
                 .code = GP_BEND},
                n);
        return;
    }
    const int16_t right = note_right_x(n, 0, 0);
    GE_char({.x = right, .y = head_y(n), .pstaff = s,
             .param = xpitch(p) < xpitch(n) ? PARAM_SYMBOL_BEND_LOWER_PITCH : PARAM_SYMBOL_BEND_HIGHER_PITCH,
             .code = GP_BEND},
            n);
    Node first, last;
    staff_chord_first_last(n, &first, &last);
    // The label's height depends on the staff and not on the note, so several notes of one staff
    // chord would print their labels at the same height. Only a note alone in its chord gets one.
    if (first != n || last != n)
        return;
    // Each 256 units of pitch count as one half in the label. A difference of 768 gives q = 3 and
    // "1 1/2", 1024 gives q = 4 and "2"; below 256 the text stays empty.
    const int q = std::abs(int(xpitch(p)) - int(xpitch(n))) / 256;
    char text[16] = "";
    if (q == 1)
        std::snprintf(text, sizeof text, "1/2");
    else if (q == 2)
        std::snprintf(text, sizeof text, "Full");
    else if (q > 2 && q % 2)
        std::snprintf(text, sizeof text, "%d 1/2", q / 2);
    else if (q > 2)
        std::snprintf(text, sizeof text, "%d", q / 2);
    const ParamChar c = xval_char(PARAM_BEND_RANGE_FONT, n, nullptr);
    const int32_t w = char_param_width(c, text);
    // Subtracting the text width makes the label end at right + c.x, whatever its length.
    GE_string({.x = int(right + c.x - w), .y = staff_bottom_y(s, false) + c.y, .pstaff = s,
               .font = OrlanToMacFont(c.font), .charset = c.charset, .size = c.size, .style = c.style, .text = text,
               .code = GP_BEND_LABEL},
              n);
}

void drawgliss(Node n, int16_t s)
{
    Node p = find_partner_note(n, PARTNER_GLISS);
    if (!placed(p) || !ntdata_of(n))
        return;
    // The visible ends: c1 to the right of the starting note and c2 to the left of its partner.
    // Both gaps are taken from the parameters of n.
    int16_t c1 = note_right_x(n, P(PARAM_DIST_NOTE_CLIP_GLISSANDO, n), P(PARAM_DIST_ACC_OR_DOT, n));
    int16_t c2 = note_left_x(p, P(PARAM_DIST_NOTE_CLIP_GLISSANDO, n), P(PARAM_DIST_ACC_OR_DOT, n));
    int16_t sx, sy, ex, ey;
    if (on_tablature(n)) {
        int16_t o = P(PARAM_V_OFFSET_GLISSANDO_LINE, n);
        // The line slants with the pitch. For a rising glissando and an offset of 20 it starts 20
        // below the middle and ends 20 above; for a falling or level one the signs change over.
        if (!(xpitch(n) < xpitch(p)))
            o = int16_t(-o);
        const int16_t half = int16_t(staff_data[s].yspace / 2);
        sx = c1;
        sy = int16_t(head_y(n) + half - o);
        ex = c2;
        ey = int16_t(head_y(p) + half + o);
    } else {
        const int16_t half = int16_t(P(PARAM_NOTE_HEAD_HEIGHT, n) / 2);
        // The line is laid from stem to stem at mid-head height, which fixes its slope, and the
        // clip then hides the parts near the heads.
        sx = stem_x(n);
        sy = int16_t(head_y(n) + half);
        ex = stem_x(p);
        ey = int16_t(head_y(p) + half);
    }
    // Heads close together still show the shortest line: the clip widens
    // into the room the heads leave, or the whole line grows.
    const int32_t need = P(PARAM_MIN_H_LENGTH_GLISSANDO, n) - (c2 - c1);
    if (need > 0) {
        // The length hidden at both ends. On tablature the line already starts and ends at the
        // clip, so room is 0 and a short line always grows as a whole.
        const int32_t room = (c1 - sx) + (ex - c2);
        if (room < need) {
            c1 = int16_t(c1 - need / 2);
            sx = int16_t(sx - need / 2);
            c2 = int16_t(c2 + need / 2);
            ex = int16_t(ex + need / 2);
        } else {
            // The missing length is shared out in proportion to what each end hides. With need 60
            // and hidden parts of 30 and 90, the ends gain 15 and 45. Here room is at least need
            // and so above zero, which makes the division valid.
            const int32_t left = need * (c1 - sx) / room, right = (ex - c2) * need / room;
            c1 = int16_t(c1 - left);
            c2 = int16_t(c2 + right);
        }
    }
    int16_t cx1, cy1, cx2, cy2;
    // Only the y values of this clip are used; the x limits are c1 and c2 from above.
    GE_default_clip(sx, sy, ex, ey, &cx1, &cy1, &cx2, &cy2);
    GE_line({.x1 = sx, .y1 = sy, .ps1 = s, .x2 = ex, .y2 = ey, .ps2 = s, .width = P(PARAM_WIDTH_GLISSANDO_LINE, n),
             .clipx1 = c1, .clipy1 = cy1, .clipx2 = c2, .clipy2 = cy2, .code = GP_GLISSANDO},
            n);
}

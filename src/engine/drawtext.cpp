// Drawing one text annotation: where it stands, its justification, box,
// chord-symbol underline, hidden marker, and its pieces as graphic strings.
#include <algorithm>
#include <string>
#include <vector>

#include "annotations/annotations_services.h"
#include "engine/anno_drawing.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

namespace {

// The page keeps this much of an annotation, horizontally and vertically.
constexpr int KEEP_X = 80, KEEP_Y = 30;
// Bit in a text face, tested and masked out for chord symbols, whose underline is a separate line.
constexpr int16_t UNDERLINE_STYLE = 4;
constexpr int16_t NODRAW = 2;

// Positions are summed in 32 bits and pinned here to what a 16-bit field holds: 40000 becomes
// 32767 instead of wrapping to a negative place.
int16_t clamp16(int32_t v) { return int16_t(std::clamp(v, int32_t(-32768), int32_t(32767))); }

} // namespace

// Shifts the corners stored in the PDATA node and returns 1 if they moved, 0 if they stayed or the
// node is absent. Only the node changes, so a caller must read its position again afterwards.
int16_t keep_anno_on_page(Node anno)
{
    Node pd = next(anno);
    if (!pd || raw_kind(pd) != PDATA)
        return 0;
    const int32_t W = int32_t(screen_scale) * page_pixels.width, H = int32_t(screen_scale) * page_pixels.height;
    // The two corners may be stored in either order, so the tests work on the sorted extremes.
    const int32_t xl = std::min(xx1(pd), xx2(pd)), xh = std::max(xx1(pd), xx2(pd));
    const int32_t yl = std::min(xy1(pd), xy2(pd)), yh = std::max(xy1(pd), xy2(pd));
    int32_t dx = 0, dy = 0;
    // A text from -200 to 50 shows only 50 units: dx is 80 - 50 = 30, and it then ends at 80.
    if (xl < 0 && xh < KEEP_X)
        dx = KEEP_X - xh;
    else if (xh > W && xl > W - KEEP_X)
        dx = (W - KEEP_X) - xl;
    if (yl < 0 && yh < 0)
        dy = -yh;
    else if (yh > H && yl > H - KEEP_Y)
        dy = (H - KEEP_Y) - yl;
    if (!dx && !dy)
        return 0;
    set_xx1(pd, clamp16(xx1(pd) + dx));
    set_xx2(pd, clamp16(xx2(pd) + dx));
    set_xy1(pd, clamp16(xy1(pd) + dy));
    set_xy2(pd, clamp16(xy2(pd) + dy));
    return 1;
}

// Walks the staff chord from its last note back to its first through xpback, filling the TEXT
// payload from byte 21 downward, so a three-note chord sets bytes 21, 20 and 19 at most.
void fingering_text_from_chord(Node tparam, Node note)
{
    Node pd = next(tparam);
    Node text = pd ? next(pd) : NIL;
    if (!text || raw_kind(text) != TEXT)
        return;
    Node first = NIL, last = NIL;
    staff_chord_first_last(note, &first, &last);
    // The payload holds 22 bytes; a chord with more notes keeps its lowest
    // 22 rather than writing past the node.
    int i = 0;
    for (Node n = last; n && i <= 21; n = xpback(ntdata_of(n)), ++i) {
        Node d = ntdata_of(n);
        if (!d)
            break;
        if (xtabtyp(d)) {
            if (xstring(n))
                set_xtext(text, 21 - i, xstring(n));
        } else {
            set_xtext(text, 21 - i, xpitch(n) >> 8);
        }
        if (n == first)
            break;
    }
}

// The staff is left as given when the note has no data, is not on another staff, or the neighbour
// would fall outside the current system.
int16_t anno_staff(Node note, int16_t staff)
{
    Node d = ntdata_of(note);
    if (!d || !xother_staff(d))
        return staff;
    // A stem up means the staff above, anything else the staff below.
    const int other = xstmdir(d) != 2 ? staff + 1 : staff - 1;
    return other < first_pstaff || other > last_pstaff ? staff : int16_t(other);
}

// Measures the text, places it, stores its corners in the PDATA node, then emits the graphics. The
// order matters: justification needs the measured width, and the drawing uses the corners as
// keep_anno_on_page left them.
Node drawtext(Node tparam, Node note, int16_t staff, int16_t check_visibility, int16_t first_chord)
{
    if (xadjacent(tparam)) {
        report_error(4, "drawtext has bad xadjacent text");
        return tparam;
    }
    Node d = ntdata_of(note);
    staff = anno_staff(note, staff);
    // Besides deciding whether to draw, vis becomes the code of the graphics emitted below; -1
    // means the text is skipped before anything is measured or stored.
    int16_t vis = check_visibility ? hidden_text_visibility(tparam, note) : int16_t(GP_ANNO);
    if (vis == -1)
        return tparam;

    TextBox box{};
    int16_t ascent = 0, descent = 0, ends_hyphen = 0;
    // Reused from text to text: a page draws thousands, and nothing that
    // drawtext calls draws another text.
    static std::vector<DrawnPiece> pieces;
    text_width_pieces(note, tparam, &box.width, &ascent, &descent, &box.hyphen_width, &ends_hyphen, &box.begins_ul,
                      &box.ends_ul, &pieces);
    box.visibility = vis;

    int32_t anchor;
    if (xpagemargin(tparam)) {
        const int32_t page_width = int32_t(screen_scale) * page_pixels.width;
        // Indexed by justification: left edge, middle, right edge. The fourth entry gives a value
        // of 3 something to read before the switch reports it.
        const int32_t base[] = {0, page_width / 2, page_width, 0};
        anchor = base[xjustified(tparam)] + xtextx(tparam);
    } else {
        anchor = (d ? xhdx(d) : 0) + xtextx(tparam);
    }
    int32_t y = (xfromstaff(tparam) ? staff_data[staff].ymid : (d ? xhdy(d) : 0)) + cue_text_y(note, tparam);
    int32_t x = anchor;
    // With an anchor of 520 and a width of 200, the text starts at 520, 420 or 320 for values 0, 1
    // and 2.
    switch (xjustified(tparam)) {
    case 0: break;
    case 1: x -= box.width / 2; break;
    case 2: x -= box.width; break;
    default: report_error(4, "unrecognized value for xjustified (drawanno)"); break;
    }
    // Punctuation after an extender stands past the extender's end.
    const bool extender_from_start = box.begins_ul && !box.ends_ul;
    if (extender_from_start)
        x += xval_int(PARAM_RIGHT_END_UNDERLINE_EXTENDS, note, nullptr) +
             xval_int(PARAM_X_OFFSET_END_UNDERLINE, note, nullptr);

    Node pd = next(tparam);
    if (!pd || raw_kind(pd) != PDATA) {
        report_error(4, "No PDATA node after TPARAM in drawanno");
        return tparam;
    }
    set_xx1(pd, clamp16(x));
    set_xx2(pd, clamp16(x + box.width));
    // Both y values are the baseline, so the stored box has no height and the vertical page test
    // looks at the baseline alone.
    set_xy1(pd, clamp16(y));
    set_xy2(pd, clamp16(y));
    set_xy1pstaff(pd, staff);
    set_xy2pstaff(pd, staff);
    const bool moved = keep_anno_on_page(tparam);
    // Read back from the node because the position may have been shifted or clamped since x and y
    // were computed.
    box.start_x = int16_t(xx1(pd));
    box.y = int16_t(xy1(pd));
    if (ends_hyphen)
        hyphens_pending = 1;
    // Storing 0 when no hyphen follows clears a width left by an earlier drawing.
    set_xhyphen_w(pd, ends_hyphen ? box.hyphen_width : 0);

    // The call receives the address of tparam and so can put another node in its place; that node
    // is then the one returned. A zero result ends the drawing here.
    if (xeocvar(tparam) && !apply_replacing_anno(&tparam, note))
        return tparam;
    if (xdrawmode(tparam) == NODRAW) {
        if (!xeocvar(tparam))
            report_error(4, "TPARAM with NODRAW but without xeocvar in drawanno");
        // Nothing is drawn, so the corners go to a place off the page instead of keeping the
        // position just stored.
        set_xx1(pd, -1000);
        set_xy1(pd, -1000);
        set_xx2(pd, -1000);
        set_xy2(pd, -1000);
        return tparam;
    }
    const int mode = int(xdrawmode(tparam));
    const int sx = box.start_x, ex = box.start_x + box.width, by = box.y;
    // Text that is hidden or was pushed back onto the page gets a marker: a band with the
    // screen-only code, then a dashed line over it that carries the text's own code.
    if (xhidden(tparam) || moved) {
        const int my = by - TextMarker::drop;
        GE_line({.drawmode = BICMODE, .x1 = sx, .y1 = my, .ps1 = staff, .x2 = ex, .y2 = my, .ps2 = staff,
                 .width = TextMarker::band(int(xtextsize(tparam))), .code = GP_SCREEN_ONLY},
                note);
        GE_line({.drawmode = mode, .x1 = sx, .y1 = my, .ps1 = staff, .x2 = ex, .y2 = my, .ps2 = staff,
                 .width = TextMarker::width, .dash = TextMarker::dash, .gap = TextMarker::gap, .code = vis},
                note);
    }
    if (xfing(tparam)) {
        draw_metatext(tparam, note, ANNO_FORMAT_MODE, staff);
        fingering_text_from_chord(tparam, note);
        return tparam;
    }
    // A chord symbol's underline is one line across the full width at a set distance below the
    // baseline, whatever pieces the text has.
    const bool chord_underline = xchordsym(tparam) && (xtextface(tparam) & UNDERLINE_STYLE);
    if (chord_underline) {
        const int uy = by - xval_int(PARAM_DIST_CHORD_SYMBOL_TEXT, note, nullptr);
        GE_line({.drawmode = mode, .x1 = sx, .y1 = uy, .ps1 = staff, .x2 = ex, .y2 = uy, .ps2 = staff,
                 .width = xval_int(PARAM_WIDTH_UNDERLINE_CHORD_SYMBOLS, note, nullptr), .code = vis},
                note);
    }
    if (xboxed(tparam)) {
        const int bx = xval_int(PARAM_BOXED_TEXT_X_DIST, note, nullptr);
        const int bdy = xval_int(PARAM_BOXED_TEXT_Y_DIST, note, nullptr);
        const int w = xval_int(PARAM_BOXED_TEXT_LINE_WIDTH, note, nullptr);
        // Heights grow upward, so the bottom is subtracted: a baseline of 500, a descent of 20 and
        // a distance of 10 put it at 470.
        const int l = sx - bx, r = ex + bx, b = by - descent - bdy, t = by + ascent + bdy;
        const int sides[4][4] = {{l, b, r, b}, {r, b, r, t}, {r, t, l, t}, {l, t, l, b}};
        for (const auto &s : sides)
            GE_line({.drawmode = mode, .x1 = s[0], .y1 = s[1], .ps1 = staff, .x2 = s[2], .y2 = s[3], .ps2 = staff,
                     .width = w, .code = vis},
                    note);
    }
    bool first_piece = true;
    for (const DrawnPiece &p : pieces) {
        int style = int(xtextface(p.piece));
        // The line is already drawn; leaving the bit set would underline the strings a second
        // time. A style of 5 becomes 1.
        if (chord_underline)
            style &= ~UNDERLINE_STYLE;
        // Only the first piece has coordinates; the others pass GE_CONTINUE to follow on from it,
        // so the pieces must be emitted in order and without a gap.
        GE_string({.drawmode = mode, .x = first_piece ? sx : GE_CONTINUE, .y = first_piece ? by : GE_CONTINUE,
                   .gexpand = xexpand(p.piece), .gsuper = xsuper(p.piece), .pstaff = staff,
                   .font = OrlanToMacFont(int16_t(xtextfont(p.piece))), .charset = int(xcharset(p.piece)),
                   .size = p.size, .style = style, .colour = int(xtext_color(p.piece)), .text = p.text.c_str(),
                   .gpslayout = int(xpslayout(tparam)), .code = vis},
                  note);
        first_piece = false;
    }
    // An extender running in from earlier text is drawn only when first_chord is set; one that
    // starts at this text is drawn regardless. The last argument tells the two apart.
    if (extender_from_start && first_chord)
        draw_text_underline(tparam, note, staff, box, 1);
    if (box.ends_ul)
        draw_text_underline(tparam, note, staff, box, 0);
    return tparam;
}

// A dragged music element turned into an annotation of its note: the
// annotation remembers which element it replaces (purpose code and
// ordinal), so the formatter hides that element and draws the annotation in
// its place from then on; and the test that finds such an annotation
// drawing exactly what it replaces, so that it can go.
#include <algorithm>
#include <cstring>
#include <string>

#include "annotations/annotations_services.h"
#include "engine/anno_drawing.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "engine/hit_test.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "params/font_codes.h"
#include "params/params_services.h"

namespace {

// Offsets are differences of two 16-bit coordinates and can need 17 bits, so they are held at the
// limits instead of wrapping to the other sign: from -10000 to 30000 is 40000, stored as 32767.
int16_t clamp16(int32_t v) { return int16_t(std::clamp(v, int32_t(-32768), int32_t(32767))); }

// A GE_CHAR is either a text's trailer or a single music character; only the node before it tells
// them apart.
bool is_text_trailer(Node e)
{
    return raw_kind(e) == GE_CHAR && back(e) && raw_kind(back(e)) == GE_STRING;
}

// The first chunk of the text whose trailer is e.
Node first_chunk(Node trailer)
{
    Node first = trailer;
    // The walk stops at the first node that is not a chunk, such as the trailer of the text before
    // or a NOTEPTR, so it never runs into a neighbouring text. With no chunk before it the trailer
    // itself is returned.
    while (back(first) && raw_kind(back(first)) == GE_STRING)
        first = back(first);
    return first;
}

// What the element shows: a text's chunks joined, or a music character.
std::string element_text(Node e)
{
    std::string text;
    // GE_collect_string, started on a trailer, would take it for a one-character text, so a text
    // has to be entered at its first chunk.
    Node at = is_text_trailer(e) ? first_chunk(e) : e;
    GE_collect_string(text, &at);
    return text;
}

// Links nodes into one run in order; returns its last node.
Node link_run(std::initializer_list<Node> nodes)
{
    // Only the links inside the run are set. The back of the first node and the next of the last
    // are left for the insertion into the voice, and an empty list gives NIL.
    Node prev = NIL;
    for (Node n : nodes) {
        if (prev) {
            set_next(prev, n);
            set_back(n, prev);
        }
        prev = n;
    }
    return prev;
}

Node append_to_run(Node last, Node n)
{
    set_next(last, n);
    set_back(n, last);
    return n;
}

// Writes the page positions twice, as head positions and as their screen copies, so both agree
// from the moment the annotation exists.
void set_pdata_points(Node pd, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t ps1, int16_t ps2)
{
    set_xx1(pd, x1);
    set_xy1(pd, y1);
    set_xx2(pd, x2);
    set_xy2(pd, y2);
    set_xscrx1(pd, x1);
    set_xscry1(pd, y1);
    set_xscrx2(pd, x2);
    set_xscry2(pd, y2);
    set_xy1pstaff(pd, ps1);
    set_xy2pstaff(pd, ps2);
}

// Builds a LINE node followed by its PDATA for a line or a curve, inserts the pair before the
// owner and returns the LINE. PDATA holds absolute page points, while the LINE holds its start
// relative to the owner's reference point and everything else relative to that start. With the
// reference at 40, x1 at 100 and x2 at 180, xstartx is 60 and xendx is 80.
Node line_anno_of(Node e, Node owner, int16_t ordinal)
{
    const bool curve = raw_kind(e) == GE_CURVE;
    const int16_t x1 = int16_t(curve ? gcurvex1(e) : glinex1(e)), y1 = int16_t(curve ? gcurvey1(e) : gliney1(e));
    const int16_t x2 = int16_t(curve ? gcurvex2(e) : glinex2(e)), y2 = int16_t(curve ? gcurvey2(e) : gliney2(e));
    Node line = newOrlan(LINE, raw_context(template_line_anno));
    Node pd = newOrlan(PDATA, raw_context(template_line_anno));
    set_xcurve(line, curve ? 1 : 0);
    set_xline_drawmode(line, gmode(e));
    set_pdata_points(pd, x1, y1, x2, y2, int16_t(curve ? gcurveps1(e) : glineps1(e)),
                     int16_t(curve ? gcurveps2(e) : glineps2(e)));
    int16_t ax = 0, ay = 0;
    anno_refloc(owner, line, &ax, &ay);
    set_xstartx(line, clamp16(x1 - ax));
    set_xstarty(line, clamp16(y1 - ay));
    set_xendx(line, clamp16(x2 - x1));
    set_xendy(line, clamp16(y2 - y1));
    if (curve) {
        set_xc1x(line, clamp16(gc1x(e) - x1));
        set_xc1y(line, clamp16(gc1y(e) - y1));
        set_xc2x(line, clamp16(gc2x(e) - x1));
        set_xc2y(line, clamp16(gc2y(e) - y1));
        set_xfattermid(line, gfat(e));
        set_xdashlth(line, gcurvedash(e));
        set_xgaplth(line, gcurvegap(e));
        set_xline_color(line, gcurvecolor(e));
        set_xline_eocvar(line, gcurvevar(e) & 0x7F);
    } else {
        // A straight line has no control points, so the same four fields carry the corners of its
        // clip box, also relative to the first end. GE_matches_Orlan adds that end back before
        // comparing.
        set_xc1x(line, clamp16(gclipx1(e) - x1));
        set_xc1y(line, clamp16(gclipy1(e) - y1));
        set_xc2x(line, clamp16(gclipx2(e) - x1));
        set_xc2y(line, clamp16(gclipy2(e) - y1));
        set_xlinewidth(line, glinewidth(e));
        set_xdashlth(line, glinedash(e));
        set_xgaplth(line, glinegap(e));
        set_xline_color(line, glinecolor(e));
        set_xline_eocvar(line, glinevar(e) & 0x7F);
    }
    // Seven bits hold the ordinal, and 128 would turn into 0; move_GE_to_Orlan has turned away
    // ordinals above GE_MAX_ORDINAL before this point.
    set_xline_ord(line, uint32_t(ordinal) & 0x7F);
    Node last = link_run({line, pd});
    // The place is given as the node before the owner, which is why move_GE_to_Orlan insists that
    // the owner has one.
    insertvc_list_with_undo(line, last, back(owner));
    return line;
}

// Builds TPARAM, PDATA and then one or more TEXT nodes from a trailer or a music character, and
// returns the TPARAM. PDATA has to come directly after the head, because GE_matches_Orlan looks
// for it there.
Node text_anno_of(Node e, Node owner, int16_t ordinal)
{
    const int context = raw_context(template_text_anno);
    Node tparam = newOrlan(TPARAM, context);
    Node pd = newOrlan(PDATA, context);
    set_xtextface(tparam, gcstyle(e));
    // The element carries a platform font number and the annotation the program's own code;
    // GE_matches_Orlan converts back before it compares.
    set_xtextfont(tparam, MacFontToOrlan(int16_t(gcfont(e))));
    set_xcharset(tparam, gcharset(e));
    set_xtextsize(tparam, gcsize(e));
    set_xkeep_hyphen(tparam, 1);
    set_xkeep_underline(tparam, 1);
    set_xcue_same_size(tparam, 1);
    set_xpslayout(tparam, gpslayout(e));
    set_xeocvar(tparam, gcharvar(e));
    set_xeocord(tparam, uint32_t(ordinal));
    Node last = link_run({tparam, pd});
    if (is_text_trailer(e)) {
        // Each chunk becomes one TEXT node and the loop ends at the trailer, so 50 characters in
        // chunks of 21, 21 and 8 give three nodes.
        for (Node chunk = first_chunk(e); chunk != e; chunk = next(chunk)) {
            Node t = newOrlan(TEXT, context);
            // The smaller of the two capacities limits the copy, so neither array is overrun if
            // their sizes differ.
            std::memcpy(xtext_bytes(t), gtext_bytes(chunk), size_t(std::min(xtext_count, gtext_count)));
            last = append_to_run(last, t);
        }
    } else {
        Node t = newOrlan(TEXT, context);
        set_xtext(t, 0, uint8_t(gcharnum(e)));
        last = append_to_run(last, t);
    }
    int16_t ax = 0, ay = 0;
    anno_refloc(owner, tparam, &ax, &ay);
    const int16_t x = int16_t(gcharx(e)), y = int16_t(gchary(e));
    set_xtextx(tparam, clamp16(x - ax));
    set_xtexty(tparam, clamp16(y - ay));
    int16_t width = 0, ascent, descent, hyphen, ends_hyphen, begins_ul, ends_ul;
    // The TEXT nodes must be linked behind tparam by now, since the measurement starts from that
    // head. Only the width is used, to place the second point at the right end of the baseline.
    text_width(owner, tparam, &width, &ascent, &descent, &hyphen, &ends_hyphen, &begins_ul, &ends_ul);
    const int16_t ps = int16_t(gcharps(e));
    set_pdata_points(pd, x, y, clamp16(x + width), y, ps, ps);
    insertvc_list_with_undo(tparam, last, back(owner));
    return tparam;
}

} // namespace

// Returns the head of the new annotation, or NIL if none was made. The early returns leave the
// element on the page untouched.
Node move_GE_to_Orlan(Node element, Node owner)
{
    if (!element || !owner || !back(owner)) {
        report_error(4, "move_GE_to_Orlan needs an element and a note in a voice");
        return NIL;
    }
    if (ganno(element))
        report_error(4, "Annotation error in move_GE_to_Orlan");
    if (gscreen(element))
        report_error(4, "Screen-version annotation given to move_GE_to_Orlan");
    const int k = raw_kind(element);
    // A continuing text holds GE_CONTINUE instead of a position, and -1111 would be taken for a
    // real coordinate when the offsets are computed.
    if (k == GE_CHAR && (gcharx(element) == GE_CONTINUE || gchary(element) == GE_CONTINUE)) {
        report_error(4, "Illegal occurrance of ADJACENT GE in GEToOrlan");
        return NIL;
    }
    Node anno = NIL;
    if (k == GE_CHAR || k == GE_LINE || k == GE_CURVE) {
        // Counted from 1 among the owner's elements of the same purpose, so the third such dot
        // gets 3. Elements already marked removed still count, which keeps the numbers steady when
        // several are dragged before the next format.
        const int16_t ordinal = GE_ordinal(element, owner);
        // The annotation keeps the ordinal in seven bits: a later element
        // would be named wrongly, and the placement lost at the next format.
        if (ordinal > GE_MAX_ORDINAL) {
            report_error(2, "This symbol cannot be moved: a note can keep the positions of at most %d symbols "
                            "of one kind.",
                         int(GE_MAX_ORDINAL));
            return NIL;
        }
        anno = k == GE_CHAR ? text_anno_of(element, owner, ordinal) : line_anno_of(element, owner, ordinal);
    } else {
        // Hidden until the next format, which shows it again: nothing is lost.
        report_error(4, "Bad kind of GE for move_GE_to_Orlan %0lx %hd %hd", (unsigned long)node_number(element),
                     int16_t(k), int16_t(back(element) ? raw_kind(back(element)) : 0));
    }
    // The element is flagged and not unlinked here; find_nearest_GE passes over flagged elements,
    // so it can't be picked a second time.
    GE_mark_removed(element);
    return anno;
}

// Gives 1 only if every property compared below is equal. A text has to be passed by its trailer,
// as a GE_STRING chunk ends in the error case.
int16_t GE_matches_Orlan(Node element, Node head)
{
    Node pd = next(head);
    if (!pd || raw_kind(pd) != PDATA) {
        report_error(4, "No PDATA node for GE_matches_Orlan");
        return 0;
    }
    if (ganno(element)) {
        report_error(4, "Annotation GE passed to GE_matches_Orlan");
        return 0;
    }
    const int px = xx1(pd), py = xy1(pd);
    switch (raw_kind(element)) {
    case GE_CHAR: {
        // An annotation of another kind is an ordinary mismatch, answered with 0 and no report.
        if (raw_kind(head) != TPARAM)
            return 0;
        std::string text;
        collect_text(text, head);
        return text == element_text(element) && gcharx(element) == px && gchary(element) == py &&
               gcfont(element) == OrlanToMacFont(int16_t(xtextfont(head))) &&
               gcharset(element) == xcharset(head) && gcsize(element) == xtextsize(head) &&
               gcstyle(element) == xtextface(head) && gmode(element) == xdrawmode(head) &&
               gcharcolor(element) == xtext_color(head);
    }
    case GE_LINE:
        // A LINE head serves straight lines and curves alike, so xcurve has to agree with the
        // element's kind as well.
        if (raw_kind(head) != LINE || xcurve(head))
            return 0;
        // Clip corners are rebuilt from the first end: with px 100 and a stored offset of -280,
        // the element's corner must be at -180. The sums are made in int and can't wrap.
        return glinex1(element) == px && gliney1(element) == py && glinex2(element) == xx2(pd) &&
               gliney2(element) == xy2(pd) && gclipx1(element) == px + xc1x(head) &&
               gclipy1(element) == py + xc1y(head) && gclipx2(element) == px + xc2x(head) &&
               gclipy2(element) == py + xc2y(head) && glinewidth(element) == xlinewidth(head) &&
               glinedash(element) == xdashlth(head) && glinegap(element) == xgaplth(head) &&
               gmode(element) == xline_drawmode(head) && glinecolor(element) == xline_color(head);
    case GE_CURVE:
        if (raw_kind(head) != LINE || !xcurve(head))
            return 0;
        return gcurvex1(element) == px && gcurvey1(element) == py && gcurvex2(element) == xx2(pd) &&
               gcurvey2(element) == xy2(pd) && gc1x(element) == px + xc1x(head) &&
               gc1y(element) == py + xc1y(head) && gc2x(element) == px + xc2x(head) &&
               gc2y(element) == py + xc2y(head) && gcurvedash(element) == xdashlth(head) &&
               gcurvegap(element) == xgaplth(head) && gmode(element) == xline_drawmode(head) &&
               gcurvecolor(element) == xline_color(head);
    default:
        report_error(4, "Bad GE kind for GE_matches_Orlan");
        return 0;
    }
}

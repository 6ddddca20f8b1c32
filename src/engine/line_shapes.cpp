// The shapes a line annotation can take besides a plain line or curve:
// hairpins, tuplet-style brackets with a number, and brackets with hooks at
// one or both ends. Each piece is drawn through a temporary copy of the
// annotation, so that every piece is an ordinary line or text element with
// its own purpose code.
#include <algorithm>
#include <cstdio>

#include "annotations/annotations_services.h"
#include "documents/header.h"
#include "engine/anno_drawing.h"
#include "engine/curves.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "engine/line_shape_copies.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/searches.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

namespace {

// Values of xmetaline. The range test in draw_line_anno_shape relies on the bracket shapes being
// consecutive, from TUPLET_BRACKET to HOOK_START.
enum Shape { PLAIN = 0, HAIRPIN = 1, TUPLET_BRACKET = 2, HOOKS_BOTH = 3, HOOK_END = 4, HOOK_START = 5 };

struct Ends {
    int x1, y1, x2, y2;
    // The line's y at x.
    int y_at(int x) const
    {
        // Needs x1 and x2 to differ; draw_line_anno_shape returns early for brackets where they
        // don't. From (0, 100) to (200, 150), x = 50 gives 112.5, cut to 112.
        double m = double(y2 - y1) / double(x2 - x1);
        double b = y1 - m * x1;
        return int(m * x + b);
    }
};

// Format mode reads the layout coordinates, any other mode the screen ones, so everything computed
// from the result is in the caller's coordinate space.
Ends shape_ends(Node line, int16_t mode)
{
    Node pd = next(line);
    if (mode == ANNO_FORMAT_MODE)
        return {xx1(pd), xy1(pd), xx2(pd), xy2(pd)};
    return {xscrx1(pd), xscry1(pd), xscrx2(pd), xscry2(pd)};
}

// Hooks point toward the owner: down when the line passes above its head.
int hook_length(const Ends &e, Node owner, int16_t mode)
{
    // The sign carries the direction and callers simply add the result to an end's y. An owner
    // without note data gets the positive length.
    int h = xval_int(PARAM_LENGTH_SMALL_V_LINES, owner, nullptr);
    Node d = ntdata_of(owner);
    if (!d)
        return h;
    const int hx = mode == ANNO_FORMAT_MODE ? xhdx(d) : xscrhdx(d);
    const int hy = mode == ANNO_FORMAT_MODE ? xhdy(d) : xscrhdy(d);
    return e.y_at(hx) > hy ? -h : h;
}

// One straight piece of the shape through a copy of the line.
void line_piece(Node line, Node owner, int16_t mode, int16_t pstaff, int x1, int y1, int x2, int y2, int16_t code)
{
    AnnoCopy copy(line);
    // The last argument has the clip worked out anew, because the offsets copied from the whole
    // line don't fit a piece with other ends. The relative position is left alone.
    set_line_anno_geometry(copy.head, owner, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), 0, 0, 1);
    draw_shape_piece(copy.head, owner, code, mode, pstaff);
}

void draw_hairpin(Node line, Node owner, int16_t mode, int16_t pstaff, const Ends &e)
{
    {
        AnnoCopy leg(line);
        set_line_anno_geometry(leg.head, owner, int16_t(e.x1), int16_t(e.y1), int16_t(e.x2), int16_t(e.y2), 0, 0, 0);
        draw_shape_piece(leg.head, owner, GP_HAIRPIN_FIRST, mode, pstaff);
    }
    // The second leg is the first reflected about its lower end.
    int sy = e.y1, ey = e.y2;
    // The lower end stays put and the other is mirrored below it. From y 100 to 80 the second leg
    // runs from 60 to 80, so the legs meet at the right; from 80 to 100 it runs from 80 to 60 and
    // they meet at the left.
    if (e.y2 <= e.y1)
        sy = 2 * e.y2 - e.y1;
    else
        ey = 2 * e.y1 - e.y2;
    AnnoCopy leg(line);
    set_line_anno_geometry(leg.head, owner, int16_t(e.x1), int16_t(sy), int16_t(e.x2), int16_t(ey), 0, 0, 0);
    // Four zero offsets mean that no clip was set. They must stay zero, or draw_shape_piece would
    // take them for the leg's own clip.
    if (xc1x(line) || xc1y(line) || xc2x(line) || xc2y(line)) {
        set_xc1y(leg.head, int16_t(-xc1y(leg.head)));
        set_xc2y(leg.head, int16_t((ey - e.y2) - xc2y(leg.head)));
    }
    draw_shape_piece(leg.head, owner, int16_t(GP_HAIRPIN_FIRST + 1), mode, pstaff);
}

void draw_tuplet_bracket(Node line, Node owner, int16_t mode, int16_t pstaff, const Ends &e, int h)
{
    char digits[8];
    int t = int(xtupl(owner));
    // A stored 1 prints as 2. The 16-bit cast keeps the number to six characters at most, which
    // fits the buffer with its terminator.
    std::snprintf(digits, sizeof digits, "%hd", int16_t(t == 1 ? 2 : t));
    const ParamChar c = xval_char(PARAM_FONT_TUPLET_NUMS, owner, nullptr);
    AnnoCopy number = AnnoCopy::text(digits, c.font, c.charset, c.size, c.style);
    int16_t w = 0, ascent = 0, descent = 0, hyphen = 0, ends_h = 0, begins_u = 0, ends_u = 0;
    text_width(owner, number.head, &w, &ascent, &descent, &hyphen, &ends_h, &begins_u, &ends_u);
    const int dx = xendx(line);
    // Centres the number on the span: a start of 100, dx of 200 and w of 20 give 190. Its y is
    // taken from the line at the number's middle, then lowered by half the height reserved for it.
    const int x = e.x1 + (dx - w) / 2;
    const int y = e.y_at(x + w / 2) - xval_int(PARAM_SPACE_GIVEN_HEIGHT_TUPLET, owner, nullptr) / 2;
    Node pd = next(number.head);
    set_xscrx1(pd, int16_t(x));
    set_xscry1(pd, int16_t(y));
    set_xscrx2(pd, int16_t(x + w));
    set_xscry2(pd, int16_t(y));
    draw_shape_piece(number.head, owner, GP_TUPLET_BRACKET_NUMBER, mode, pstaff);

    const int gap = xval_int(PARAM_DIST_BETWEEN_EITHER_SIDE, owner, nullptr);
    // The number is already drawn at this point, so a bracket too narrow for it keeps the number
    // alone. With a reserved width of 60 and gaps of 10, any dx below 80 ends here.
    if (xval_int(PARAM_SPACE_GIVEN_WIDTH_TUPLET, owner, nullptr) + 2 * gap > dx)
        return;
    line_piece(line, owner, mode, pstaff, e.x1, e.y1, e.x1, e.y1 + h, GP_TUPLET_HOOK_FIRST);
    line_piece(line, owner, mode, pstaff, e.x2, e.y2, e.x2, e.y2 + h, int16_t(GP_TUPLET_HOOK_FIRST + 1));
    // The halves stop one gap short of the number. With ends at 100 and 300, dx 200, w 20 and gap
    // 10, the number fills 190 to 210 and the halves end at 180 and 220.
    const int xa = e.x1 + (dx - w) / 2 - gap, xb = e.x2 - (dx - w) / 2 + gap;
    line_piece(line, owner, mode, pstaff, e.x1, e.y1, xa, e.y_at(xa), GP_TUPLET_HALF_FIRST);
    line_piece(line, owner, mode, pstaff, xb, e.y_at(xb), e.x2, e.y2, int16_t(GP_TUPLET_HALF_FIRST + 1));
}

} // namespace

// Stores the ends in the screen fields, left end first, whatever the drawing mode. store_relative
// also rewrites the annotation's own offsets and extent, and clip its second pair of points.
void set_line_anno_geometry(Node line, Node owner, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t,
                            int16_t store_relative, int16_t clip)
{
    if (x1 > x2) {
        std::swap(x1, x2);
        // The y values are swapped along with the x values, so the line keeps its slope.
        std::swap(y1, y2);
    }
    Node pd = next(line);
    set_xscrx1(pd, x1);
    set_xscry1(pd, y1);
    set_xscrx2(pd, x2);
    set_xscry2(pd, y2);
    if (store_relative) {
        int16_t ax = 0, ay = 0;
        // The start is kept relative to the point anno_refloc gives for the owner, the extent
        // relative to the start.
        anno_refloc(owner, line, &ax, &ay);
        set_xstartx(line, int16_t(x1 - ax));
        set_xstarty(line, int16_t(y1 - ay));
        set_xendx(line, int16_t(x2 - x1));
        set_xendy(line, int16_t(y2 - y1));
    }
    if (clip) {
        int16_t c[4];
        // The same four fields hold control points for a curve and clip corners for a straight
        // line, in both cases as offsets from the left end.
        if (xcurve(line))
            slur_control_points(x1, y1, x2, y2, owner, 0, 0, &c[0], &c[1], &c[2], &c[3]);
        else
            GE_default_clip(x1, y1, x2, y2, &c[0], &c[1], &c[2], &c[3]);
        set_xc1x(line, int16_t(c[0] - x1));
        set_xc1y(line, int16_t(c[1] - y1));
        set_xc2x(line, int16_t(c[2] - x1));
        set_xc2y(line, int16_t(c[3] - y1));
    }
}

// Links the copy into the owner's list for the length of the drawing and takes it out again. The
// place is read from the screen fields even in format mode, where callers have put layout
// coordinates into them. The purpose code is used only in format mode, as anno_draw isn't given
// it.
void draw_shape_piece(Node copy, Node owner, int16_t code, int16_t mode, int16_t pstaff)
{
    Node last = copy;
    // Finds the end of the copy's run while it is still on its own; both linking and unlinking
    // need it.
    while (next(last) && (raw_kind(next(last)) == PDATA || raw_kind(next(last)) == TEXT))
        last = next(last);
    // An owner that is NIL or has nothing before it leaves the copy unlinked, and the piece is
    // drawn all the same.
    const bool linked = owner && back(owner);
    if (linked)
        insertvc_list(copy, last, back(owner));
    Node pd = next(copy);
    if (mode != ANNO_FORMAT_MODE) {
        anno_draw(copy, mode, pstaff);
    } else if (raw_kind(copy) == LINE) {
        const int least = option_word(current_context, OPT_MIN_LINE_WIDTH);
        const int sx = xscrx1(pd), sy = xscry1(pd);
        // A line whose second point was never set takes the default box.
        const bool own_clip = xc1x(copy) || xc1y(copy) || xc2x(copy) || xc2y(copy);
        GE_line({.drawmode = int(xline_drawmode(copy)), .x1 = sx, .y1 = sy, .ps1 = pstaff, .x2 = xscrx2(pd),
                 .y2 = xscry2(pd), .ps2 = pstaff, .width = std::max(int(xlinewidth(copy)), least),
                 .dash = int(xdashlth(copy)), .gap = int(xgaplth(copy)),
                 .clipx1 = own_clip ? sx + xc1x(copy) : 0, .clipy1 = own_clip ? sy + xc1y(copy) : 0,
                 .clipx2 = own_clip ? sx + xc2x(copy) : 0, .clipy2 = own_clip ? sy + xc2y(copy) : 0,
                 .colour = int(xline_color(copy)), .code = code},
                owner);
    } else if (raw_kind(copy) == TPARAM) {
        std::string text;
        collect_text(text, copy);
        GE_string({.drawmode = int(xdrawmode(copy)), .x = xscrx1(pd), .y = xscry1(pd), .pstaff = pstaff,
                   .font = OrlanToMacFont(int16_t(xtextfont(copy))), .charset = int(xcharset(copy)),
                   .size = anno_text_size(owner, copy, copy), .style = int(xtextface(copy)),
                   .colour = int(xtext_color(copy)), .text = text.c_str(), .gpslayout = int(xpslayout(copy)),
                   .code = code},
                  owner);
    }
    if (linked) {
        // Unlinked as one run, so that the copy keeps its own chain.
        Node before = back(copy), after = next(last);
        set_next(before, after);
        if (after)
            set_back(after, before);
        // Cutting both ends matters to ~AnnoCopy, which follows next through PDATA and TEXT nodes:
        // a link left at last could lead it to destroy nodes of the owner's list.
        set_back(copy, NIL);
        set_next(last, NIL);
    }
}

void draw_line_anno_shape(Node line, Node owner, int16_t mode, int16_t pstaff)
{
    const Ends e = shape_ends(line, mode);
    const int shape = int(xmetaline(line));
    // Hairpins are handled before the test for equal x because they never call y_at; the brackets
    // do, and would divide by zero there.
    if (shape == HAIRPIN) {
        draw_hairpin(line, owner, mode, pstaff, e);
        return;
    }
    if (shape < TUPLET_BRACKET || shape > HOOK_START || e.x1 == e.x2)
        return;
    const int h = hook_length(e, owner, mode);
    if (shape == TUPLET_BRACKET) {
        draw_tuplet_bracket(line, owner, mode, pstaff, e, h);
        return;
    }
    if (shape == HOOKS_BOTH || shape == HOOK_START)
        line_piece(line, owner, mode, pstaff, e.x1, e.y1, e.x1, e.y1 + h, GP_HOOK_BRACKET_HOOK_FIRST);
    if (shape == HOOKS_BOTH || shape == HOOK_END)
        line_piece(line, owner, mode, pstaff, e.x2, e.y2, e.x2, e.y2 + h, int16_t(GP_HOOK_BRACKET_HOOK_FIRST + 1));
    // Drawn for all three hook shapes, which differ only in the hooks added above.
    line_piece(line, owner, mode, pstaff, e.x1, e.y1, e.x2, e.y2, GP_HOOK_BRACKET_LINE);
}

// The element creators every drawer calls. Each appends at GE_tail, after a
// NOTEPTR naming its owner when the owner differs from the last one, so a
// hit test can tell which node an element belongs to.
#include <cstring>

#include "documents/header.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "shell/shell_services.h"

// Builds characters, strings, lines and curves as nodes of the graphic-element list, packing
// positions, style, colour and role into their fields. The GE_char, GE_string, GE_line and
// GE_curve forms take a struct and narrow its fields to 16 bits for the creators with long
// argument lists. A creator first has the owner recorded, then appends its own nodes through
// GEnew, so that the NOTEPTR stands in front of them. last_GE_owner is shared by all creators:
// consecutive elements of one owner share one NOTEPTR, and GEinit clears it for a new list.
static void note_owner(Node owner)
{
    if (owner == last_GE_owner)
        return;
    last_GE_owner = owner;
    Node p = GEnew(NOTEPTR, GE_NORMAL, GE_MUSIC);
    set_xnoteptr(p, owner);
}

// Codes 1..3 are element classes; above 3 they name the element's role.
static int16_t class_of(int16_t code) { return code >= 1 && code <= 3 ? code : int16_t(GE_MUSIC); }
// A plain class code has no role and is stored as 0; a role is kept in eight bits, so codes above
// 255 would lose their upper part.
static uint32_t var_of(int16_t code) { return code > 3 ? uint32_t(code) & 0xff : 0; }

// Colour -1 asks for the note's own colour. With an owner that is not a note, or none, -1 is
// masked like any other value and becomes 15.
static uint32_t colour_of(int16_t colour, Node owner)
{
    if (colour == -1 && owner && kind(owner) == NOTE)
        return uint32_t(node_color(owner)) & 15;
    return uint32_t(colour) & 15;
}

// Decides whether GEcharacter looks the parameter up with the staff's record or with none. The
// role decides first; the repeat dots are known by their parameter instead.
static bool scales_with_staff(int16_t code, int16_t param)
{
    switch (code) {
    case GP_CLEF:
    case GP_TIME_DIGIT:
    case GP_CUT_TIME:
    case GP_COMMON_TIME:
    case GP_KEY_ACCIDENTAL:
        return true;
    default:
        // Bar-line characters (the repeat dots) scale with their staff like
        // the system-start symbols.
        return param == PARAM_REPEAT_DOTS;
    }
}

Node GEcharacter(int16_t drawmode, int16_t x, int16_t y, int16_t pstaff, int16_t param,
                 int16_t colour, int16_t code, Node owner)
{
    if (pstaff < GE_MIN_PSTAFF || pstaff > GE_MAX_PSTAFF)
        report_error(4, "bad pstaff value for GEcharacter");
    ParamChar c;
    // The staff number may lie outside the staff table, so it is used as an index only within
    // 0..MAX_STAVES-1; otherwise the lookup gets no staff record.
    if (scales_with_staff(code, param))
        c = xval_char(param, owner,
                      pstaff >= 0 && pstaff < MAX_STAVES ? &staff_data[pstaff] : nullptr);
    else if (code == GP_MULTIREST_DIGIT)
        c = xval(param, owner, nullptr)->c;
    else
        c = xval_char(param, owner, nullptr);

    // Must come before GEnew: both append at the tail, and a NOTEPTR added later would stand
    // behind the element it is to name.
    note_owner(owner);
    Node e = GEnew(GE_CHAR, drawmode, class_of(code));
    // The parameter carries its own offset for the character, added here to the caller's position.
    set_gcharx(e, int16_t(x + c.x));
    set_gchary(e, int16_t(y + c.y));
    set_gcharps(e, pstaff);
    set_gcharvar(e, var_of(code));
    // The parameter's font code is converted here, whereas GEstring stores the font number it is
    // given unchanged.
    set_gcfont(e, OrlanToMacFont(c.font));
    set_gcharset(e, c.charset);
    set_gcsize(e, int8_t(c.size));
    // The character byte is unsigned, so a negative code is already +256.
    set_gcharnum(e, c.ch);
    set_gcstyle(e, c.style);
    set_gpslayout(e, 0);
    set_gcharcolor(e, colour_of(colour, owner));
    set_gsuper(e, 0);
    set_gexpand(e, 0);
    return e;
}

// A string becomes one or more GE_STRING nodes holding the text, followed by one GE_CHAR holding
// position, font and style. That last node is the one returned. Readers such as dump_GE depend on
// this order.
Node GEstring(int16_t drawmode, int16_t x, int16_t y, int16_t gexpand_, int16_t gsuper_,
              int16_t pstaff, int16_t font, int16_t charset, int16_t size, int16_t style,
              int16_t colour, const char *text, int16_t gpslayout_, int16_t code, Node owner)
{
    note_owner(owner);
    int16_t cls = class_of(code);
    // A null text counts as empty. The loop below tests its condition at the end, so an empty
    // string still gets one chunk in front of its GE_CHAR.
    size_t len = text ? std::strlen(text) : 0;
    size_t at = 0;
    do {
        Node chunk = GEnew(GE_STRING, drawmode, cls);
        // If a chunk held 10 characters, a text of 23 would be split into 10, 10 and 3. The
        // closing zero comes on top, so a node needs room for GE_CHUNK_CHARS + 1 bytes.
        size_t n = len - at < size_t(GE_CHUNK_CHARS) ? len - at : size_t(GE_CHUNK_CHARS);
        std::memcpy(gtext_bytes(chunk), text + at, n);
        gtext_bytes(chunk)[n] = 0;
        at += n;
    } while (at < len);

    Node t = GEnew(GE_CHAR, drawmode, cls);
    set_gcharx(t, x);
    set_gchary(t, y);
    set_gexpand(t, gexpand_);
    set_gsuper(t, gsuper_);
    set_gcharps(t, pstaff);
    set_gcfont(t, font);
    set_gcharset(t, uint32_t(charset));
    set_gcsize(t, size);
    set_gcstyle(t, uint32_t(style));
    set_gcharcolor(t, colour_of(colour, owner));
    // No character of its own: the text is in the chunks before this node.
    set_gcharnum(t, 0);
    set_gpslayout(t, uint32_t(gpslayout_) & 1);
    set_gcharvar(t, var_of(code));
    return t;
}

// Widens the box around a line by the margin on every side while each corner stays with its own
// end. With a margin of 10, x from 100 to 40 gives 110 and 30, not 30 and 110.
void GE_default_clip(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t *cx1, int16_t *cy1,
                     int16_t *cx2, int16_t *cy2)
{
    *cx1 = int16_t(x1 <= x2 ? x1 - GE_CLIP_MARGIN : x1 + GE_CLIP_MARGIN);
    *cx2 = int16_t(x1 <= x2 ? x2 + GE_CLIP_MARGIN : x2 - GE_CLIP_MARGIN);
    *cy1 = int16_t(y1 <= y2 ? y1 - GE_CLIP_MARGIN : y1 + GE_CLIP_MARGIN);
    *cy2 = int16_t(y1 <= y2 ? y2 + GE_CLIP_MARGIN : y2 - GE_CLIP_MARGIN);
}

// Here the line starts at (0,0) and xendx, xendy give its other end, so the clip corners are
// stored relative to the start.
void GE_default_line_clip(Node line)
{
    int16_t c[4];
    GE_default_clip(0, 0, int16_t(xendx(line)), int16_t(xendy(line)), &c[0], &c[1], &c[2], &c[3]);
    set_xc1x(line, c[0]);
    set_xc1y(line, c[1]);
    set_xc2x(line, c[2]);
    set_xc2y(line, c[3]);
}

Node GEline(int16_t drawmode, int16_t x1, int16_t y1, int16_t ps1, int16_t yreloc, int16_t x2,
            int16_t y2, int16_t ps2, int16_t yreloc2, int16_t width, int16_t dash, int16_t gap,
            int16_t clipx1, int16_t clipy1, int16_t clipx2, int16_t clipy2, int16_t colour,
            int16_t code, Node owner)
{
    int16_t d[4];
    GE_default_clip(x1, y1, x2, y2, &d[0], &d[1], &d[2], &d[3]);
    if (code == GP_ANNO) {
        // Annotations never print thinner than the context allows.
        int16_t least = option_word(current_context, OPT_MIN_LINE_WIDTH);
        if (width < least)
            width = least;
    }
    note_owner(owner);
    Node e = GEnew(GE_LINE, drawmode, class_of(code));
    set_glinex1(e, x1);
    set_gliney1(e, y1);
    set_glineps1(e, ps1);
    set_glineps2(e, ps2);
    set_glinex2(e, x2);
    set_gliney2(e, y2);
    // A clip coordinate of 0 means not given and takes the default, each of the four by itself; a
    // real clip edge at 0 therefore cannot be asked for.
    set_gclipx1(e, clipx1 ? clipx1 : d[0]);
    set_gclipy1(e, clipy1 ? clipy1 : d[1]);
    set_gclipx2(e, clipx2 ? clipx2 : d[2]);
    set_gclipy2(e, clipy2 ? clipy2 : d[3]);
    // The width is kept in eight bits, 0 to 255; the dumps print it divided by ten. Dash and gap
    // below have four bits each, so 15 is their largest value.
    set_glinewidth(e, uint32_t(width) & 0xff);
    set_glinecolor(e, colour_of(colour, owner));
    set_gyreloc(e, uint32_t(yreloc) & 3);
    set_gyreloc2(e, uint32_t(yreloc2) & 3);
    set_glinevar(e, var_of(code));
    set_glinedash(e, uint32_t(dash) & 15);
    set_glinegap(e, uint32_t(gap) & 15);
    return e;
}

// The two unnamed arguments, one after each control point, are ignored: only the curve's ends
// store a staff.
Node GEcurve(int16_t drawmode, int16_t x1, int16_t y1, int16_t ps1, int16_t c1x, int16_t c1y,
             int16_t, int16_t c2x, int16_t c2y, int16_t, int16_t x2, int16_t y2, int16_t ps2,
             int16_t fat, int16_t dash, int16_t gap, int16_t colour, int16_t code, Node owner)
{
    note_owner(owner);
    Node e = GEnew(GE_CURVE, drawmode, class_of(code));
    set_gcurvex1(e, x1);
    set_gcurvey1(e, y1);
    set_gcurveps1(e, ps1);
    set_gcurveps2(e, ps2);
    set_gcurvex2(e, x2);
    set_gcurvey2(e, y2);
    set_gc1x(e, c1x);
    set_gc1y(e, c1y);
    set_gc2x(e, c2x);
    set_gc2y(e, c2y);
    set_gcurvedash(e, uint32_t(dash) & 15);
    set_gcurvegap(e, uint32_t(gap) & 15);
    // Only the lowest bit is kept, so fat must be 0 or 1; a 2 would be stored as 0.
    set_gfat(e, uint32_t(fat) & 1);
    set_gcurvecolor(e, colour_of(colour, owner));
    set_gcurvevar(e, var_of(code));
    return e;
}

// Callers name just the fields they need and may compute them as int; the narrowing to 16 bits
// happens here.
Node GE_char(const GeChar &c, Node owner)
{
    return GEcharacter(int16_t(c.drawmode), int16_t(c.x), int16_t(c.y), int16_t(c.pstaff), int16_t(c.param),
                       int16_t(c.colour), int16_t(c.code), owner);
}

Node GE_string(const GeString &s, Node owner)
{
    return GEstring(int16_t(s.drawmode), int16_t(s.x), int16_t(s.y), int16_t(s.gexpand), int16_t(s.gsuper),
                    int16_t(s.pstaff), int16_t(s.font), int16_t(s.charset), int16_t(s.size), int16_t(s.style),
                    int16_t(s.colour), s.text, int16_t(s.gpslayout), int16_t(s.code), owner);
}

// Clip fields that are 0 get their defaults in GEline.
Node GE_line(const GeLine &l, Node owner)
{
    return GEline(int16_t(l.drawmode), int16_t(l.x1), int16_t(l.y1), int16_t(l.ps1), int16_t(l.yreloc),
                  int16_t(l.x2), int16_t(l.y2), int16_t(l.ps2), int16_t(l.yreloc2), int16_t(l.width),
                  int16_t(l.dash), int16_t(l.gap), int16_t(l.clipx1), int16_t(l.clipy1), int16_t(l.clipx2),
                  int16_t(l.clipy2), int16_t(l.colour), int16_t(l.code), owner);
}

// The two zeros fill the arguments that GEcurve ignores.
Node GE_curve(const GeCurve &c, Node owner)
{
    return GEcurve(int16_t(c.drawmode), int16_t(c.x1), int16_t(c.y1), int16_t(c.ps1), int16_t(c.c1x),
                   int16_t(c.c1y), 0, int16_t(c.c2x), int16_t(c.c2y), 0, int16_t(c.x2), int16_t(c.y2),
                   int16_t(c.ps2), int16_t(c.fat), int16_t(c.dash), int16_t(c.gap), int16_t(c.colour),
                   int16_t(c.code), owner);
}

/*
 * Turns the graphic-element list into text and reads that text back for checks. ge_dump walks the
 * list from GE_head once, carrying two things from node to node: the owner set by the latest
 * NOTEPTR and the string gathered from GE_STRING nodes. ge_dump_codes filters those lines by
 * purpose code, and beamed_stem_faults parses the filtered lines again to compare stems with
 * beams. The sscanf patterns there therefore have to change together with the formats in ge_dump.
 */
#include "support/ge_dump.h"

#include <cstdio>

#include "engine/ge_list.h"
#include "model/fields.h"
#include "params/params_services.h"

namespace {

std::string fmt(const char *f, auto... args)
{
    // Output past 255 characters is cut, so a long text element loses the end of its line.
    char buf[256];
    std::snprintf(buf, sizeof buf, f, args...);
    return buf;
}

// A nonzero variant field takes the place of the element's class: ganno 10 with glinevar 0 gives
// 10, with glinevar 21 gives 21.
int purpose(Node e)
{
    int cls = int(ganno(e));
    int var = 0;
    switch (kind(e)) {
    case GE_CHAR: var = int(gcharvar(e)); break;
    case GE_LINE: var = int(glinevar(e)); break;
    case GE_CURVE: var = int(gcurvevar(e)); break;
    default: break;
    }
    return var ? var : cls;
}

} // namespace

std::string ge_owner_label(Node owner)
{
    if (!owner || kind(owner) != NOTE)
        return "-";
    int index = 0;
    // Counts the notes before the owner in its voice list, so the third NOTE gets index 2.
    for (Node p = back(owner); p; p = back(p))
        if (kind(p) == NOTE)
            ++index;
    return fmt("%u:%d", unsigned(xvoice(owner)), index);
}

std::vector<std::string> ge_dump()
{
    std::vector<std::string> out;
    Node owner;
    std::string text;
    for (Node e = GE_head ? next(GE_head) : NIL; e; e = next(e)) {
        std::string line;
        std::string o = ge_owner_label(owner);
        switch (kind(e)) {
        case NOTEPTR: owner = xnoteptr(e); continue;
        // String nodes come before the character element they belong to, so their bytes gather
        // here until a GE_CHAR with character number 0 prints and clears them.
        case GE_STRING: text += reinterpret_cast<const char *>(gtext_bytes(e)); continue;
        case GE_CHAR:
            if (gcharnum(e) == 0) {
                line = fmt("text p%d o%s ps%d x%d y%d f%d s%d \"%s\"", purpose(e), o.c_str(), gcharps(e),
                           gcharx(e), gchary(e), MacFontToOrlan(gcfont(e)), gcsize(e), text.c_str());
                text.clear();
            } else {
                line = fmt("char p%d o%s ps%d x%d y%d f%d c%d s%d", purpose(e), o.c_str(), gcharps(e), gcharx(e),
                           gchary(e), MacFontToOrlan(gcfont(e)), gcharnum(e), gcsize(e));
            }
            break;
        case GE_LINE:
            line = fmt("line p%d o%s ps%d/%d x%d y%d x2 %d y2 %d w%u clip%d,%d,%d,%d dash%u/%u", purpose(e),
                       o.c_str(), glineps1(e), glineps2(e), glinex1(e), gliney1(e), glinex2(e), gliney2(e),
                       glinewidth(e), gclipx1(e), gclipy1(e), gclipx2(e), gclipy2(e), glinedash(e), glinegap(e));
            break;
        case GE_CURVE:
            line = fmt("curve p%d o%s ps%d/%d x%d y%d c1 %d,%d c2 %d,%d x2 %d y2 %d fat%u dash%u/%u", purpose(e),
                       o.c_str(), gcurveps1(e), gcurveps2(e), gcurvex1(e), gcurvey1(e), gc1x(e), gc1y(e), gc2x(e),
                       gc2y(e), gcurvex2(e), gcurvey2(e), gfat(e), gcurvedash(e), gcurvegap(e));
            break;
        default: continue;
        }
        // Colour index, shown only where an element has one.
        int colour = kind(e) == GE_CHAR ? int(gcharcolor(e)) : kind(e) == GE_LINE ? int(glinecolor(e)) : int(gcurvecolor(e));
        if (colour)
            line += fmt(" col%d", colour);
        if (gmode(e))
            line += " bic";
        if (gremove(e))
            line += " removed";
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> ge_dump_codes(std::initializer_list<int> codes)
{
    std::vector<std::string> out;
    for (const std::string &line : ge_dump()) {
        int code = 0;
        std::sscanf(line.c_str(), "%*s p%d", &code);
        for (int c : codes)
            if (c == code)
                out.push_back(line);
    }
    return out;
}

std::vector<std::string> beamed_stem_faults()
{
    struct Line {
        int code, x1, y1, x2, y2, w;
        std::string text;
    };
    std::vector<Line> beams, stems;
    for (const std::string &l : ge_dump_codes({17, 21, 22})) {
        Line v{};
        v.text = l;
        std::sscanf(l.c_str(), "line p%d o%*s ps%*d/%*d x%d y%d x2 %d y2 %d w%d", &v.code, &v.x1, &v.y1, &v.x2,
                    &v.y2, &v.w);
        (v.code == 17 ? beams : stems).push_back(v);
    }
    std::vector<std::string> faults;
    // A stem needs one beam that meets it; beams beside its x or without width are passed over,
    // which also keeps the slope's division from a zero divisor.
    for (const Line &s : stems) {
        bool met = false;
        for (const Line &b : beams) {
            // Tremolo strokes are clipped short of the stems, so the line's
            // extent rather than its clip decides.
            if (s.x1 < b.x1 || s.x1 > b.x2 || b.x2 == b.x1)
                continue;
            // The line's y is the beam's lower edge; it is w thick.
            double y = b.y1 + double(s.x1 - b.x1) * (b.y2 - b.y1) / (b.x2 - b.x1);
            // A beam from (1000,6000) to (2000,6100) with w 8 has y 6050 at x 1500, so a stem
            // there meets it when its y2 lies from 6049 to 6059.
            met = met || (s.y2 >= y - 1 && s.y2 <= y + b.w + 1);
        }
        if (!met)
            faults.push_back(s.text);
    }
    return faults;
}

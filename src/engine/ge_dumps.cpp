// Two views of the shown page's graphic-element list for debugging: every
// field into the dump file, and a compact text file for outside plotting
// tools.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "model/dumps.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/searches.h"

namespace {

// Writes the graphic-element list out as text in two forms, both walking from the node after
// GE_head, since the head is no element itself. The full form turns each node, NOTEPTRs included,
// into one line of its fields and flags and passes it to the dump file. The compact form opens its
// own file, leaves out NOTEPTRs, moves far-off line ends to their clip box and joins the chunks of
// a string with the GE_CHAR that places it. Neither changes the list.
void add_dash(std::string &out, int dash, int gap)
{
    if (dash || gap)
        dump_add(out, "%s DASH %hd GAP %hd", "", int16_t(dash), int16_t(gap));
}

// The node's raw kind picks the layout of the line; the flags that every kind shares are added at
// the end.
std::string describe(Node n)
{
    std::string out;
    switch (raw_kind(n)) {
    case GE_CHAR:
        dump_add(out, "CHAR (%3d,%3d)%hd var %hd ch %hd fon %hd cset %hd sz %hd stl %hd clr %hd", int(gcharx(n)),
            int(gchary(n)), int16_t(gcharps(n)), int16_t(gcharvar(n)), int16_t(gcharnum(n)), int16_t(gcfont(n)),
            int16_t(gcharset(n)), int16_t(gcsize(n)), int16_t(gcstyle(n)), int16_t(gcharcolor(n)));
        break;
    case GE_LINE:
        // Widths are stored in tenths: 15 prints as 1.5.
        dump_add(out, " LINE var %hd wid%4.1f (%3d,%3d)%hd to (%3d,%3d)%hd clip (%hd,%hd)(%hd,%hd) color %hd",
            int16_t(glinevar(n)), glinewidth(n) / 10.0, int(glinex1(n)), int(gliney1(n)), int16_t(glineps1(n)),
            int(glinex2(n)), int(gliney2(n)), int16_t(glineps2(n)), int16_t(gclipx1(n)), int16_t(gclipy1(n)),
            int16_t(gclipx2(n)), int16_t(gclipy2(n)), int16_t(glinecolor(n)));
        add_dash(out, glinedash(n), glinegap(n));
        break;
    case GE_CURVE:
        dump_add(out, "GE_CURVE var %hd (%3d,%3d)%hd to (%3d,%3d)%hd ctl (%hd,%hd)(%hd,%hd) clr %hd", int16_t(gcurvevar(n)),
            int(gcurvex1(n)), int(gcurvey1(n)), int16_t(gcurveps1(n)), int(gcurvex2(n)), int(gcurvey2(n)),
            int16_t(gcurveps2(n)), int16_t(gc1x(n)), int16_t(gc1y(n)), int16_t(gc2x(n)), int16_t(gc2y(n)),
            int16_t(gcurvecolor(n)));
        add_dash(out, gcurvedash(n), gcurvegap(n));
        break;
    case GE_STRING: {
        std::string chunk;
        // Stops at the zero or at the end of the node's text field, so a chunk without a zero is
        // read no further than its own characters.
        for (int i = 0; i < gtext_count && gtext(n, i); ++i)
            chunk += char(gtext(n, i));
        dump_add(out, "GE_STRING  %s", chunk.c_str());
        break;
    }
    case NOTEPTR: {
        const Node owner = xnoteptr(n);
        // The note's fields are printed only for an owner that is a placed note; for others, a
        // null owner included, the line has just the node's index.
        if (owner && raw_kind(owner) == NOTE && is_placed_note(owner))
            dump_add(out, "NOTEPTR xnoteptr %0lx (note info: lgv %hd mod7 %hd vc %hd)", (unsigned long)owner.ix,
                int16_t(xlgval(owner)), int16_t(xmod7(owner)), int16_t(xvoice(owner)));
        else
            dump_add(out, "NOTEPTR xnoteptr %0lx (note not currently visible)", (unsigned long)owner.ix);
        break;
    }
    default: dump_add(out, "debug_GE: Unrecognized Graphics Element kind %hd", int16_t(raw_kind(n))); break;
    }
    // GEnew stores two bits of the mode, so values up to 3 can turn up here.
    if (gmode(n) == BICMODE)
        dump_add(out, "%s %s", "", "BICMODE");
    else if (gmode(n) >= 2)
        dump_add(out, "%s %s", "", "BADMODE");
    if (gscreen(n))
        dump_add(out, "%s GSCREEN", "");
    if (ganno(n))
        dump_add(out, "%s GANNO", "");
    if (gremove(n))
        dump_add(out, "%s GREMOVE", "");
    return out;
}

// An end outside the page square moves along the line to the clip box's x
// for that end; a vertical line is left as it is.
void clip_end(double x0, double y0, double x1, double y1, int clip_x, int *x, int *y)
{
    // The square runs from 0 to 10000 in both directions, borders included; an end within it keeps
    // its exact place.
    if (*x >= 0 && *x <= 10000 && *y >= 0 && *y <= 10000)
        return;
    // The slope below would divide by zero.
    if (x1 == x0)
        return;
    // For a line from (-100,50) to (100,150) the slope is 0.5 and the intercept 100, so a first
    // end clipped to x 20 gets y 110.
    const double slope = (y1 - y0) / (x1 - x0);
    const double intercept = y0 - slope * x0;
    *x = clip_x;
    *y = int(slope * clip_x + intercept);
}

} // namespace

void debug_GE()
{
    open_dump_file("\nContents of the GE list:\n");
    // Without a list only the heading is written.
    for (Node n = GE_head ? next(GE_head) : NIL; n; n = next(n))
        open_dump_file((describe(n) + "\n").c_str());
}

void dump_GE()
{
    open_dump_file("Dumping GE list into file Graphics Objects.dump\n");
    const std::string folder = dump_folder();
    const std::string path = folder + "/Graphics Objects.dump";
    // Having no dump folder and failing to open the file both leave f null and end in the same
    // error message.
    FILE *f = folder.empty() ? nullptr : std::fopen(path.c_str(), "w");
    if (!f) {
        report_error(4, "Could not create the file Graphics Objects.dump.");
        return;
    }
    for (Node n = GE_head ? next(GE_head) : NIL; n; n = next(n)) {
        switch (raw_kind(n)) {
        case NOTEPTR: break;
        case GE_CHAR:
            std::fprintf(f, "C %3d %3d %hd %hd\n", int(gcharx(n)), int(gchary(n)), int16_t(gcharnum(n)),
                         int16_t(gcfont(n)));
            break;
        case GE_LINE: {
            int x1 = glinex1(n), y1 = gliney1(n), x2 = glinex2(n), y2 = gliney2(n);
            // The first clip_end call may change x1 and y1. These copies keep the original ends,
            // so the second call still works with the line's true slope.
            const double ax = x1, ay = y1, bx = x2, by = y2;
            clip_end(ax, ay, bx, by, gclipx1(n), &x1, &y1);
            clip_end(ax, ay, bx, by, gclipx2(n), &x2, &y2);
            std::fprintf(f, "L %3d %3d %3d %3d %4.1f\n", x1, y1, x2, y2, glinewidth(n) / 10.0);
            break;
        }
        // Curves are written with their stored points; only lines are clipped.
        case GE_CURVE:
            std::fprintf(f, "V Curve (%hd, %hd) to (%hd, %hd); control points (%hd, %hd), (%hd, %hd)\n",
                         int16_t(gcurvex1(n)), int16_t(gcurvey1(n)), int16_t(gcurvex2(n)), int16_t(gcurvey2(n)),
                         int16_t(gc1x(n)), int16_t(gc1y(n)), int16_t(gc2x(n)), int16_t(gc2y(n)));
            break;
        case GE_STRING: {
            std::string text;
            // GE_collect_string gathers the text and reports through trailer the node where it
            // stopped. The string is written only if that is the GE_CHAR with its position and
            // font.
            Node trailer = n;
            GE_collect_string(text, &trailer);
            if (raw_kind(trailer) == GE_CHAR) {
                std::fprintf(f, "STRING at (%hd, %hd), '%s', font %hd, cset %hd, size %hd, style %hd\n",
                             int16_t(gcharx(trailer)), int16_t(gchary(trailer)), text.c_str(), int16_t(gcfont(trailer)),
                             int16_t(gcharset(trailer)), int16_t(gcsize(trailer)), int16_t(gcstyle(trailer)));
                // Continues the walk behind the GE_CHAR; otherwise the string's remaining chunks
                // would be visited again and its GE_CHAR written as a separate C line.
                n = trailer;
            }
            break;
        }
        // An unknown kind is reported and left out, and the walk goes on with the next node.
        default: report_error(4, "dump_GE: Unrecognized Graphics Element kind %hd", int16_t(raw_kind(n))); break;
        }
    }
    std::fclose(f);
}

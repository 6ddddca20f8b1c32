// Drawing one line annotation: where its ends stand, then a curve, one of
// the line shapes, or a plain line.
#include <algorithm>

#include "annotations/annotations_services.h"
#include "engine/anno_drawing.h"
#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/searches.h"

namespace {

// In this draw mode the line's stored ends are set to -1000 and nothing is emitted.
constexpr int16_t NODRAW = 2;

// Saturates instead of wrapping: 40000 is stored as 32767, not as a negative coordinate.
int16_t clamp16(int32_t v) { return int16_t(std::clamp(v, int32_t(-32768), int32_t(32767))); }

} // namespace

// The ends are worked out and stored in the PDATA node before any choice of shape, so the later
// branches share them. Callers should go on from the returned node, since apply_replacing_anno
// receives the address of line and can change it.
Node draw_line_anno(Node line, Node note, int16_t staff, int16_t)
{
    Node pd = next(line);
    if (!pd || raw_kind(pd) != PDATA) {
        report_error(4, "No PDATA node after LINE in drawanno");
        return line;
    }
    Node d = ntdata_of(note);
    staff = anno_staff(note, staff);
    // With a page margin xstartx is the position itself; otherwise it is an offset from the head,
    // so a head at 500 and an xstartx of 20 give 520. An owner without note data counts as
    // standing at 0.
    const int32_t sx = xline_pagemargin(line) ? xstartx(line) : (d ? xhdx(d) : 0) + xstartx(line);
    const int32_t sy = (xline_fromstaff(line) ? staff_data[staff].ymid : (d ? xhdy(d) : 0)) + xstarty(line);
    set_xx1(pd, clamp16(sx));
    set_xy1(pd, clamp16(sy));
    set_xx2(pd, clamp16(sx + xendx(line)));
    set_xy2(pd, clamp16(sy + xendy(line)));
    set_xy1pstaff(pd, staff);
    set_xy2pstaff(pd, staff);
    // Has to run after the ends are stored and before x1 and y1 are read back.
    keep_anno_on_page(line);
    // The control points follow the ends when the page pulled them back.
    const int x1 = xx1(pd), y1 = xy1(pd);
    if (xline_eocvar(line) && !apply_replacing_anno(&line, note))
        return line;
    if (xline_drawmode(line) == NODRAW) {
        if (!xline_eocvar(line))
            report_error(4, "LINE with NODRAW but without xeocvar in drawanno");
        set_xx1(pd, -1000);
        set_xy1(pd, -1000);
        set_xx2(pd, -1000);
        set_xy2(pd, -1000);
        return line;
    }
    const int mode = int(xline_drawmode(line));
    if (xcurve(line)) {
        GE_curve({.drawmode = mode, .x1 = x1, .y1 = y1, .ps1 = staff, .c1x = x1 + xc1x(line), .c1y = y1 + xc1y(line),
                  .c2x = x1 + xc2x(line), .c2y = y1 + xc2y(line), .x2 = xx2(pd), .y2 = xy2(pd), .ps2 = staff,
                  .fat = int(xfattermid(line)), .dash = int(xdashlth(line)), .gap = int(xgaplth(line)),
                  .colour = int(xline_color(line)), .code = GP_ANNO},
                 note);
    } else if (xmetaline(line)) {
        draw_line_anno_shape(line, note, ANNO_FORMAT_MODE, staff);
    } else {
        // A resizable line drawn in pieces shows only its clip interval.
        const bool clipped = xline_resize(line) && (xc1x(line) || xc2x(line));
        // The y bounds count only when an x bound is set; otherwise all four clip values go out as
        // 0.
        const bool clipped_y = clipped && (xc1y(line) || xc2y(line));
        GE_line({.drawmode = mode, .x1 = x1, .y1 = y1, .ps1 = staff, .x2 = xx2(pd), .y2 = xy2(pd), .ps2 = staff,
                 .width = int(xlinewidth(line)), .dash = int(xdashlth(line)), .gap = int(xgaplth(line)),
                 .clipx1 = clipped ? x1 + xc1x(line) : 0, .clipy1 = clipped_y ? y1 + xc1y(line) : 0,
                 .clipx2 = clipped ? x1 + xc2x(line) : 0, .clipy2 = clipped_y ? y1 + xc2y(line) : 0,
                 .colour = int(xline_color(line)), .code = GP_ANNO},
                note);
    }
    return line;
}

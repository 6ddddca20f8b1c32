// Marking the selected annotation on the offscreen page: inverted boxes at
// its ends (and a line's control points), or for a member of a group
// selection an X in each end box. Both are their own undoing: drawing them
// twice leaves the page as it was.
#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "toolbox/quickdra.h"

namespace {

constexpr int32_t END_BOX = 20, CONTROL_BOX = 10;

struct Ends {
    int32_t x1, y1, x2, y2;
};

bool screen_ends(Node anno, Ends *e)
{
    Node pd = anno ? next(anno) : NIL;
    if (!pd || raw_kind(pd) != PDATA)
        return false;
    *e = {xscrx1(pd), xscry1(pd), xscrx2(pd), xscry2(pd)};
    // A box at a single point would cancel the start's box.
    if (e->x2 == e->x1 && e->y2 == e->y1)
        e->x2 += 10;
    return true;
}

void invert_box(int32_t x, int32_t y, int32_t half)
{
    invert_page_rect(x - half, y - half, x + half, y + half);
}

void xor_cross(int32_t x, int32_t y)
{
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&offscreen_port);
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    PenMode(patXor);
    const int16_t left = int16_t(page_px(x - END_BOX)), right = int16_t(page_px(x + END_BOX));
    const int16_t top = int16_t(page_py(y + END_BOX)), bottom = int16_t(page_py(y - END_BOX));
    MoveTo(left, top);
    LineTo(right, bottom);
    MoveTo(left, bottom);
    LineTo(right, top);
    SetPenState(&pen);
    SetPort(saved);
}

} // namespace

void highlight_anno(Node anno, int16_t redraw)
{
    Ends e;
    if (!offscreen_bits || !screen_ends(anno, &e))
        return;
    invert_box(e.x1, e.y1, END_BOX);
    invert_box(e.x2, e.y2, END_BOX);
    if (kind(anno) == LINE) {
        Node pd = next(anno);
        invert_box(xscrx1(pd) + xc1x(anno), xscry1(pd) + xc1y(anno), CONTROL_BOX);
        invert_box(xscrx1(pd) + xc2x(anno), xscry1(pd) + xc2y(anno), CONTROL_BOX);
    }
    if (redraw)
        offscreen_to_window();
}

void group_highlight_anno(Node anno)
{
    if (MODE == MUSIC_MODE) {
        report_error(4, "group_highlight_anno in MUSIC_MODE!");
        return;
    }
    Ends e;
    if (!offscreen_bits || !screen_ends(anno, &e))
        return;
    xor_cross(e.x1, e.y1);
    xor_cross(e.x2, e.y2);
    offscreen_to_window();
}

void selection_mark_anno(Node anno, int16_t redraw)
{
    if (group_selected)
        group_highlight_anno(anno);
    else
        highlight_anno(anno, redraw);
}

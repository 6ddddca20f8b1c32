// The rubber band: tracking a drag in the music window, scrolling while the
// mouse stays near an edge, and selecting what the rectangle holds.
#include "editing/drag_select.h"

#include "annotations/annotations_services.h"
#include "editing/field_assignment.h"
#include "editing/nearest.h"
#include "editing/selection.h"
#include "engine/ge_list.h"
#include "engine/hit_test.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "midi/midi_services.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "shell/shell_services.h"
#include "toolbox/events.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool platform_still_down()
{
    return WaitMouseUp();
}

void platform_mouse(Point *pt)
{
    GrafPtr saved;
    GetPort(&saved);
    if (MusicWindow)
        SetPort(MusicWindow);
    GetMouse(pt);
    SetPort(saved);
}

// Hovering with Ctrl and Alt: the window system runs on (input held back
// for the event loop) while the keys stay down.
bool hover_held()
{
    EventRecord ignored;
    EventAvail(0, &ignored);
    return ctrl_alt_down();
}

uint32_t last_autoscroll = 0;

// The frame of the band, inverted into the offscreen page and shown by
// copying the page: drawing it twice removes it.
void invert_frame(Point a, Point b)
{
    if (!offscreen_bits)
        return;
    Rect r;
    Pt2Rect({a.h - page_origin.h, a.v - page_origin.v}, {b.h - page_origin.h, b.v - page_origin.v}, &r);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&offscreen_port);
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    PenMode(patXor);
    PenPat(gray);
    __FrameRect(&r);
    SetPenState(&pen);
    SetPort(saved);
    offscreen_to_window();
}

// Scrolls by 16 pixels towards each edge the mouse is near, at most once
// per eighth of a caret blink; the anchor moves with the page.
void scroll_amounts(Point mouse, int32_t *dh, int32_t *dv)
{
    const Rect area = music_rect();
    *dh = *dv = 0;
    if (mouse.h < area.left + AUTOSCROLL_ZONE)
        *dh = AUTOSCROLL_STEP;
    else if (mouse.h >= area.right - AUTOSCROLL_ZONE)
        *dh = -AUTOSCROLL_STEP;
    if (mouse.v < area.top + AUTOSCROLL_ZONE)
        *dv = AUTOSCROLL_STEP;
    else if (mouse.v >= area.bottom - AUTOSCROLL_ZONE)
        *dv = -AUTOSCROLL_STEP;
}

bool in_autoscroll_zone(Point mouse)
{
    int32_t dh, dv;
    scroll_amounts(mouse, &dh, &dv);
    return dh || dv;
}

void autoscroll(Point mouse, Point *anchor)
{
    int32_t dh, dv;
    scroll_amounts(mouse, &dh, &dv);
    if (!dh && !dv)
        return;
    const uint32_t now = TickCount();
    if (now - last_autoscroll < GetCaretTime() / 8)
        return;
    last_autoscroll = now;
    scroll_music_window(&dh, &dv);
    anchor->h += dh;
    anchor->v += dv;
}

bool point_in_page_rect(int32_t x, int32_t y, const Rect &r)
{
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// With Allow Any Alt-click on, the engraved symbols of placed notes that
// lie wholly inside the rectangle (page units) become annotations of their
// notes, which the annotation search then takes. 1 when any was moved.
bool move_elements_in_rect(const Rect &r)
{
    if (!GE_LIST_AVAIL || !GE_head)
        return false;
    std::vector<std::pair<Node, Node>> inside;
    Node owner = NIL;
    for (Node e = next(GE_head); e; e = next(e)) {
        const int k = raw_kind(e);
        if (k == NOTEPTR) {
            Node n = xnoteptr(e);
            owner = n && is_placed_note(n) ? n : NIL;
            continue;
        }
        if (!owner || ganno(e) || gremove(e) || gscreen(e))
            continue;
        int32_t x1, y1, x2, y2;
        if (k == GE_CHAR) {
            if (gcharx(e) == GE_CONTINUE || gchary(e) == GE_CONTINUE)
                continue;
            x1 = gcharx(e);
            y1 = y2 = gchary(e);
            x2 = x1 + int32_t(GE_string_width(e)) * screen_scale; // pixels to page units
        } else if (k == GE_LINE) {
            x1 = glinex1(e), y1 = gliney1(e), x2 = glinex2(e), y2 = gliney2(e);
        } else if (k == GE_CURVE) {
            x1 = gcurvex1(e), y1 = gcurvey1(e), x2 = gcurvex2(e), y2 = gcurvey2(e);
        } else {
            continue;
        }
        if (point_in_page_rect(x1, y1, r) && point_in_page_rect(x2, y2, r))
            inside.emplace_back(e, owner);
    }
    bool moved = false;
    for (auto [element, note] : inside)
        moved = move_GE_to_Orlan(element, note) || moved;
    if (moved)
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
    return moved;
}

// The annotation mode that selects this annotation.
int16_t mode_of_anno(Node anno)
{
    if (kind(anno) == TPARAM)
        return TEXT_MODE;
    return kind(anno) == LINE && !xcurve(anno) ? LINE_MODE : CURVE_MODE;
}

} // namespace

DragInput drag_input = {platform_still_down, platform_mouse};

void empty_marked_rect()
{
    marked_rect = Rect{0, 0, 0, 0};
}

int16_t track_drag_rect(int32_t x, int32_t y, uint32_t downtick, Rect *rect)
{
    Point anchor{x, y}, mouse{x, y};
    if (rect)
        invert_frame(anchor, mouse);
    for (;;) {
        bool held = rect ? drag_input.still_down() : hover_held();
        if (!held)
            break;
        flash_tick();
        Point now;
        drag_input.mouse(&now);
        if (now.h == mouse.h && now.v == mouse.v && !in_autoscroll_zone(now))
            continue;
        // The frame is taken off before the page moves under it.
        if (rect)
            invert_frame(anchor, mouse);
        autoscroll(now, &anchor);
        mouse = now;
        if (rect)
            invert_frame(anchor, mouse);
    }
    if (!rect)
        return 0;
    invert_frame(anchor, mouse);
    if (TickCount() - downtick < 3)
        return 1;
    int32_t x1, y1, x2, y2;
    window_to_page(anchor.h, anchor.v, &x1, &y1);
    window_to_page(mouse.h, mouse.v, &x2, &y2);
    *rect = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (std::abs(mouse.h - anchor.h) < 3 && std::abs(mouse.v - anchor.v) < 3)
        return 1;
    return 3;
}

int16_t click_select(int32_t x, int32_t y, uint32_t downtick, int16_t annos, int16_t extend)
{
    Rect r;
    if (track_drag_rect(x, y, downtick, &r) != 3)
        return 1;
    if (annos && allow_any_selection)
        move_elements_in_rect(r);
    const Node old_note = insertion_point, old_anno = current_anno;
    bool first = true;
    int taken = 0;
    const int16_t all = voice_highlighting ? 0 : 1;
    for (int v = 0; v < voice_count; ++v) {
        if (!voice_takes_clicks(v, all))
            continue;
        for (Node n = next(page_start[v]); n; n = next(n)) {
            if (kind(n) == ENDSYST && xendpage(n))
                break;
            bool take;
            if (!annos) {
                Node d = kind(n) == NOTE && is_placed_note(n) ? ntdata_of(n) : NIL;
                take = d && point_in_page_rect(xscrhdx(d) + 30, xscrhdy(d) + 30, r);
            } else {
                Node d = next(n);
                take = d && kind(d) == PDATA && anno_takes_clicks(n) && xscrx1(d) != -1000 &&
                       point_in_page_rect(xscrx1(d), xscry1(d), r) && point_in_page_rect(xscrx2(d), xscry2(d), r);
            }
            if (!take)
                continue;
            if (first) {
                first = false;
                int16_t mode = annos ? mode_of_anno(n) : int16_t(MUSIC_MODE);
                if (MODE != mode)
                    change_MODE(mode);
                if (!group_selected) {
                    begin_group_select();
                } else if (!extend) {
                    assign_field_to_selection(field_name_entry(annos ? "xanno_selected" : "xselected"), 0, 0, 0);
                }
            }
            toggle_xselected(n);
            ++taken;
        }
    }
    if (!taken)
        return 2;
    if (extend) {
        // The single selection before the drag joins the range.
        if (!annos && old_note && is_note(old_note) && !xselected(old_note))
            toggle_xselected(old_note);
        if (annos && old_anno && next(old_anno) && kind(next(old_anno)) == PDATA && !xanno_selected(next(old_anno)))
            toggle_xselected(old_anno);
    }
    if (annos)
        anno_update_palette();
    else
        draw_piano_window();
    return 3;
}

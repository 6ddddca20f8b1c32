// Annotations under the mouse: picking one (and its settings) with Alt,
// adding one to a group with Alt+Shift, placing a new line by dragging,
// reshaping a line by its handles and dragging whole annotations.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "annotations/annotations_services.h"
#include "annotations/palette.h"
#include "editing/drag_select.h"
#include "editing/editing_services.h"
#include "editing/field_assignment.h"
#include "editing/nearest.h"
#include "engine/anno_drawing.h"
#include "engine/ge_list.h"
#include "engine/hit_test.h"
#include "engine/screen_map.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/staff_lookup.h"
#include "model/undo.h"
#include "shell/music_window.h"
#include "shell/shell_services.h"

namespace {

enum : int16_t { DRAW_XOR = -1, DRAW_NORMAL = 0, DRAW_ERASE = 1 };
// Nothing is picked farther than this from the click, page units.
constexpr int16_t PICK_DISTANCE = 80;
// A handle is taken below this distance, page units.
constexpr int32_t HANDLE_DISTANCE = 101;
// A drag starts once the mouse has moved this far (city block, pixels).
constexpr int32_t DRAG_THRESHOLD = 3;

int16_t pstaff_of(Node note) { return note ? find_pstaff(note, 0) : int16_t(0); }

void draw(Node anno, int16_t mode) { anno_draw(anno, mode, pstaff_of(anno_owner_note(anno))); }

// Follows the mouse from a press at window point (h, v) until the button
// is let go; step gets the page offset from the press point after the
// threshold was passed (Shift: one page unit per pixel). True when moved.
bool track_mouse(int32_t h, int32_t v, const std::function<void(int32_t dx, int32_t dy)> &step)
{
    bool moved = false;
    Point last{h, v};
    int32_t dx = 0, dy = 0;
    while (drag_input.still_down()) {
        Point pt;
        drag_input.mouse(&pt);
        if (!moved && std::abs(pt.h - h) + std::abs(pt.v - v) < DRAG_THRESHOLD)
            continue;
        if (moved && pt.h == last.h && pt.v == last.v)
            continue;
        const int32_t unit = shift_key_down() ? 1 : screen_scale;
        dx += (pt.h - last.h) * unit;
        dy -= (pt.v - last.v) * unit; // page y grows upward
        last = pt;
        moved = true;
        step(dx, dy);
        offscreen_to_window();
    }
    return moved;
}

Node pdata_of(Node head)
{
    Node pd = head ? next(head) : NIL;
    return pd && raw_kind(pd) == PDATA ? pd : NIL;
}

int16_t mode_of(Node head)
{
    if (kind(head) == TPARAM)
        return TEXT_MODE;
    return xcurve(head) ? CURVE_MODE : LINE_MODE;
}

// The head's settings become the next annotation's; the settings both
// templates have go into the other one too.
void take_settings(Node head)
{
    const bool text = kind(head) == TPARAM;
    Node same = text ? template_text_anno : template_line_anno;
    std::copy(rec(head) + 2, rec(head) + 24, rec(same) + 2);
    set_xcontext(same, raw_context(head));
    if (text)
        set_xtextfont(same, anno_text_font(head));
    Node other = text ? template_line_anno : template_text_anno;
    set_xcontext(other, raw_context(head));
    if (text) {
        set_xline_fromstaff(other, xfromstaff(head));
        set_xline_pagemargin(other, xpagemargin(head));
        set_xline_drawmode(other, xdrawmode(head));
    } else {
        set_xfromstaff(other, xline_fromstaff(head));
        set_xpagemargin(other, xline_pagemargin(head));
        set_xdrawmode(other, xline_drawmode(head));
    }
}

// The engraved symbol nearest to a page point when it is at least as near
// as best and within the picking distance, turned into an annotation of
// its note; NIL when there is none or it cannot be turned.
Node pick_engraved(int32_t x, int32_t y, int16_t best)
{
    if (!(GE_LIST_AVAIL && GE_head) && !old_GE_head)
        return NIL;
    Node element = NIL, owner = NIL;
    int16_t distance = GE_FAR_AWAY;
    find_nearest_GE(x, y, &element, &owner, &distance);
    if (!element || distance > best || distance > PICK_DISTANCE)
        return NIL;
    Node anno = move_GE_to_Orlan(element, owner);
    // The next format hides the symbol and draws the annotation instead.
    if (anno)
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
    return anno;
}

// The annotation nearest to a window point, within the picking distance;
// with Allow Any Alt-click on, an engraved symbol at least as near becomes
// the annotation picked.
Node pick(int32_t h, int32_t v)
{
    int16_t distance = GE_FAR_AWAY;
    Node anno = find_nearest_annotation(h, v, 1, &distance);
    if (!anno)
        distance = GE_FAR_AWAY;
    if (allow_any_selection) {
        int32_t x = 0, y = 0;
        window_to_page(h, v, &x, &y);
        if (Node made = pick_engraved(x, y, distance))
            return made;
    }
    return anno && distance <= PICK_DISTANCE ? anno : NIL;
}

// The pieces a drag moves: the selected annotations (or the one given) and
// the other piece of each cut line.
std::vector<Node> dragged;
int16_t collect_dragged(Node anno)
{
    if (std::find(dragged.begin(), dragged.end(), anno) == dragged.end())
        dragged.push_back(anno);
    if (kind(anno) == LINE)
        if (Node partner = line_partner(anno);
            partner && std::find(dragged.begin(), dragged.end(), partner) == dragged.end())
            dragged.push_back(partner);
    return 0;
}

struct Start {
    Node anno;
    int32_t x1, y1, x2, y2;
};

} // namespace

int16_t clamp_offset(int32_t value) { return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

Node anno_owner_note(Node head)
{
    for (Node n = head; n; n = next(n)) {
        if (kind(n) == ENDSYST && n != head)
            return NIL;
        if (is_placed_note(n))
            return n;
    }
    return NIL;
}

int16_t anno_option_click(int32_t h, int32_t v)
{
    if (MODE == TEXT_MODE)
        text_finish();
    // The picked annotation is drawn highlighted from its note's staff: a
    // page still waiting for its format (the text just finished, a command
    // before) is formatted first.
    format_pending_page();
    Node anno = pick(h, v);
    if (!anno)
        return 0;
    if (insertion_point && flashing_node == insertion_point)
        stop_flashing(insertion_point);
    deselect_annotation(0);
    Node pd = pdata_of(anno);
    if (group_selected && !(pd && xanno_selected(pd)))
        end_group_select(1);
    take_settings(anno);
    Node note = anno_owner_note(anno);
    if (!group_selected) {
        if (note)
            set_selected_note(note, 0);
        // Current before the switch: the text mode then opens no new text.
        current_anno = anno;
        change_MODE(mode_of(anno));
        highlight_anno(anno, 1);
    }
    if (drag_input.still_down()) {
        // Selecting the note kept the note's point as the last click; the
        // drag follows the mouse from the press.
        last_click_h = h;
        last_click_v = v;
        drag_annotations(anno, note);
    } else if (group_selected) {
        end_group_select(1);
        current_anno = anno;
        highlight_anno(anno, 1);
    }
    anno_update_palette();
    return 1;
}

void anno_shift_click(int32_t h, int32_t v)
{
    format_pending_page();
    Node anno = pick(h, v);
    if (!anno)
        return;
    if (MODE == MUSIC_MODE)
        change_MODE(mode_of(anno));
    Node current = current_anno;
    if (!group_selected)
        begin_group_select();
    toggle_xselected(anno);
    Node pd = pdata_of(current);
    if (current && current != anno && pd && !xanno_selected(pd))
        toggle_xselected(current);
    anno_update_palette();
}

void place_annotation(int32_t h, int32_t v, int16_t curve_side)
{
    Node note = insertion_point;
    if (!note || !is_placed_note(note) || !template_line_anno)
        return;
    set_xline_eachsys(template_line_anno, 0);
    set_xline_eachpage(template_line_anno, 0);
    set_xline_everypart(template_line_anno, 0);
    set_xline_eocvar(template_line_anno, 0);
    set_xline_ord(template_line_anno, 0);
    Node line = copyOrlan(template_line_anno);
    Node pd = newOrlan(PDATA, raw_context(line));
    // Linked plainly while it is drawn: only a line that was dragged out
    // goes into the piece with undo.
    insertvc(line, back(note));
    insertvc(pd, line);
    current_anno = line;
    int32_t x = 0, y = 0;
    window_to_page(h, v, &x, &y);
    auto shape = [&](int32_t dx, int32_t dy) {
        set_line_anno_geometry(line, note, clamp_offset(x), clamp_offset(y), clamp_offset(x + dx),
                               clamp_offset(y + dy), 0, 1, 1);
        // A curve bends to the side asked for.
        if (xcurve(line) && (curve_side == 2) != (xc1y(line) >= 0 || xc2y(line) >= 0)) {
            set_xc1y(line, clamp_offset(-xc1y(line)));
            set_xc2y(line, clamp_offset(-xc2y(line)));
        }
    };
    shape(0, 0);
    draw(line, DRAW_XOR);
    offscreen_to_window();
    const bool moved = track_mouse(h, v, [&](int32_t dx, int32_t dy) {
        draw(line, DRAW_XOR);
        shape(dx, dy);
        draw(line, DRAW_XOR);
        draw_anno_palette(clamp_offset(x + dx), clamp_offset(y + dy), line, note);
    });
    draw(line, DRAW_XOR);
    unlinkvc_list(line, pd);
    if (moved) {
        insertvc_list_with_undo(line, pd, back(note));
        draw(line, DRAW_NORMAL);
        set_OrlanDirty_and_PARTIALLY_FORMATTED(0, 1, 0);
        previous_anno = line;
    } else {
        destroyOrlan(pd);
        destroyOrlan(line);
    }
    offscreen_to_window();
    current_anno = NIL;
    draw_anno_palette(-1, 0, NIL, NIL);
}

int16_t anno_hit_part(int32_t h, int32_t v)
{
    Node line = current_anno;
    Node pd = pdata_of(line);
    if (!pd || kind(line) != LINE)
        return 0;
    int32_t x = 0, y = 0;
    window_to_page(h, v, &x, &y);
    const int32_t sx = xscrx1(pd), sy = xscry1(pd);
    const struct {
        int16_t handle;
        int32_t x, y;
    } handles[] = {{1, sx, sy},
                   {4, xscrx2(pd), xscry2(pd)},
                   {2, sx + xc1x(line), sy + xc1y(line)},
                   {3, sx + xc2x(line), sy + xc2y(line)}};
    int16_t best = 0;
    int32_t nearest = HANDLE_DISTANCE;
    for (const auto &hd : handles) {
        const int32_t d = std::abs(x - hd.x) / 2 + std::abs(y - hd.y) / 2;
        if (d < nearest) {
            nearest = d;
            best = hd.handle;
        }
    }
    return best;
}

void drag_anno_point(int32_t h, int32_t v, int16_t handle, int16_t curve_side)
{
    Node line = current_anno;
    Node pd = pdata_of(line);
    if (!pd || kind(line) != LINE || handle < 1 || handle > 4)
        return;
    Node note = anno_owner_note(line);
    Node partner = line_partner(line);
    Node first = partner && xline_ord(line) == 1 ? partner : line;
    const bool partner_elsewhere = partner && line_runs_to_system_end(first, anno_owner_note(first));
    modifyvc_with_undo(line);
    if (partner)
        modifyvc_with_undo(partner);
    const Start was{line, xscrx1(pd), xscry1(pd), xscrx2(pd), xscry2(pd)};
    const int16_t c1x = int16_t(xc1x(line)), c1y = int16_t(xc1y(line)), c2x = int16_t(xc2x(line)),
                  c2y = int16_t(xc2y(line));
    const int16_t endx0 = int16_t(xendx(line)), partner_startx0 = partner ? int16_t(xstartx(partner)) : int16_t(0);
    // The line leaves the page before the XOR drawing follows the mouse, as
    // for a whole-line drag: erased in white, with what lay under it shown
    // again, and kept off while the drag lasts.
    const std::vector<Node> reshaped{line};
    highlight_anno(line, 0);
    lift_annotations(&reshaped);
    draw(line, DRAW_ERASE);
    draw(line, DRAW_XOR);
    auto reshape = [&](int32_t dx, int32_t dy) {
        if (handle == 2 || handle == 3) {
            set_xc1x(line, clamp_offset(handle == 2 ? c1x + dx : c1x));
            set_xc1y(line, clamp_offset(handle == 2 ? c1y + dy : c1y));
            set_xc2x(line, clamp_offset(handle == 3 ? c2x + dx : c2x));
            set_xc2y(line, clamp_offset(handle == 3 ? c2y + dy : c2y));
        } else {
            const bool start = handle == 1;
            set_line_anno_geometry(line, note, clamp_offset(was.x1 + (start ? dx : 0)),
                                   clamp_offset(was.y1 + (start ? dy : 0)), clamp_offset(was.x2 + (start ? 0 : dx)),
                                   clamp_offset(was.y2 + (start ? 0 : dy)), 0, 1, !xcurve(line));
            if (xcurve(line)) {
                // The control points keep their place on the page.
                set_xc1x(line, clamp_offset(c1x + was.x1 - xscrx1(pd)));
                set_xc1y(line, clamp_offset(c1y + was.y1 - xscry1(pd)));
                set_xc2x(line, clamp_offset(c2x + was.x1 - xscrx1(pd)));
                set_xc2y(line, clamp_offset(c2y + was.y1 - xscry1(pd)));
            } else if (partner_elsewhere) {
                if (start)
                    set_xc2x(line, c2x);
                else
                    set_xc1x(line, c1x);
            }
        }
        if (xcurve(line) && curve_side == 2 && handle != 2 && handle != 3 && xc1y(line) < 0)
            set_xc1y(line, clamp_offset(-xc1y(line)));
        if (partner) {
            set_xendx(partner, xendx(line));
            set_xstarty(partner, xstarty(line));
            set_xendy(partner, xendy(line));
            set_xstartx(partner, clamp_offset(partner_startx0 - (xendx(line) - endx0)));
        }
        const int32_t px = handle == 1 ? xscrx1(pd) : handle == 4 ? xscrx2(pd) : xscrx1(pd) + (handle == 2 ? xc1x(line) : xc2x(line));
        const int32_t py = handle == 1 ? xscry1(pd) : handle == 4 ? xscry2(pd) : xscry1(pd) + (handle == 2 ? xc1y(line) : xc2y(line));
        draw_anno_palette(clamp_offset(px), clamp_offset(py), line, note);
    };
    const bool moved = track_mouse(h, v, [&](int32_t dx, int32_t dy) {
        draw(line, DRAW_XOR);
        reshape(dx, dy);
        draw(line, DRAW_XOR);
    });
    draw(line, DRAW_XOR);
    lift_annotations(nullptr);
    draw(line, DRAW_NORMAL);
    highlight_anno(line, 1);
    if (moved) {
        anno_moved = 1;
        set_OrlanDirty_and_PARTIALLY_FORMATTED(0, 1, 0);
    }
}

int16_t drag_annotations(Node head, Node note)
{
    Node pd = pdata_of(head);
    if (!pd)
        return 0;
    dragged.clear();
    if (group_selected)
        for_each_selected_range(collect_dragged, 1);
    collect_dragged(head);
    // The grab point: the end of a line nearer the press, a text's start.
    int32_t px = 0, py = 0;
    window_to_page(last_click_h, last_click_v, &px, &py);
    int32_t gx = xscrx1(pd), gy = xscry1(pd);
    if (kind(head) == LINE &&
        std::abs(px - xscrx2(pd)) + std::abs(py - xscry2(pd)) < std::abs(px - gx) + std::abs(py - gy)) {
        gx = xscrx2(pd);
        gy = xscry2(pd);
    }
    std::vector<Start> starts;
    // Every dragged annotation leaves the page before any is drawn in XOR:
    // what an erase shows again under one must not meet another's XOR
    // drawing, nor draw another again where it stood.
    lift_annotations(&dragged);
    for (Node a : dragged) {
        Node d = pdata_of(a);
        if (!d)
            continue;
        modifyvc_with_undo(a);
        if (a == current_anno)
            highlight_anno(a, 0);
        draw(a, DRAW_ERASE);
        starts.push_back({a, xscrx1(d), xscry1(d), xscrx2(d), xscry2(d)});
    }
    for (const Start &s : starts)
        draw(s.anno, DRAW_XOR);
    auto place = [&](int32_t dx, int32_t dy) {
        const Point snapped = snap_to_guides(gx + dx, gy + dy);
        dx = snapped.h - gx;
        dy = snapped.v - gy;
        for (const Start &s : starts) {
            Node d = pdata_of(s.anno);
            const int32_t sx = kind(s.anno) == TPARAM && xjustified(s.anno) == 1 ? 0 : dx;
            set_xscrx1(d, clamp_offset(s.x1 + sx));
            set_xscry1(d, clamp_offset(s.y1 + dy));
            set_xscrx2(d, clamp_offset(s.x2 + sx));
            set_xscry2(d, clamp_offset(s.y2 + dy));
        }
        draw_anno_palette(clamp_offset(gx + dx), clamp_offset(gy + dy), head, note);
    };
    const bool moved = track_mouse(last_click_h, last_click_v, [&](int32_t dx, int32_t dy) {
        for (const Start &s : starts)
            draw(s.anno, DRAW_XOR);
        place(dx, dy);
        for (const Start &s : starts)
            draw(s.anno, DRAW_XOR);
    });
    for (const Start &s : starts)
        draw(s.anno, DRAW_XOR);
    lift_annotations(nullptr);
    for (const Start &s : starts) {
        draw(s.anno, DRAW_NORMAL);
        if (!moved)
            continue;
        Node d = pdata_of(s.anno);
        Node owner = anno_owner_note(s.anno);
        int16_t rx = 0, ry = 0;
        anno_refloc(owner, s.anno, &rx, &ry);
        if (kind(s.anno) == TPARAM) {
            if (xjustified(s.anno) != 1)
                set_xtextx(s.anno, clamp_offset(xscrx1(d) - rx));
            set_xtexty(s.anno, clamp_offset(xscry1(d) - ry));
            set_xtexty(s.anno, uncue_text_y(owner, s.anno));
        } else {
            set_xstartx(s.anno, clamp_offset(xscrx1(d) - rx));
            set_xstarty(s.anno, clamp_offset(xscry1(d) - ry));
        }
    }
    if (current_anno)
        highlight_anno(current_anno, 0);
    offscreen_to_window();
    if (moved) {
        anno_moved = 1;
        set_OrlanDirty_and_PARTIALLY_FORMATTED(0, 1, 0);
    }
    dragged.clear();
    return moved;
}

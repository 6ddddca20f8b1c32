// The walks over the selection of the shown page. The range selection lives
// on the page in the music window only: each voice is searched from its
// page-start node up to the ENDSYST that ends that page.
#include "editing/selection_walk.h"

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"

Node first_selected = NIL;

bool anno_range_selected(Node anno)
{
    Node d = next(anno);
    return d && kind(d) == PDATA && xanno_selected(d);
}

bool first_line_piece(Node line)
{
    return kind(line) == LINE && xline_eocvar(line) == 0;
}

static bool range_selected(Node n)
{
    if (MODE == MUSIC_MODE)
        return is_note(n) && xselected(n);
    return anno_range_selected(n);
}

void apply_to_selected_run(Node node, SelectionCallback callback, int16_t with_partner)
{
    if (with_partner && first_line_piece(node)) {
        Node partner = line_partner(node);
        if (partner && !anno_range_selected(partner))
            callback(partner);
    }
    callback(node);
}

void for_each_selected_range(SelectionCallback callback, int16_t with_partner)
{
    Node pending = NIL;
    for (int v = 0; v < voice_count; ++v) {
        if (voice_inactive(v) || !page_start[v])
            continue;
        // The page-start ENDSYST closes the previous page: the walk begins
        // after it.
        Node n = next(page_start[v]);
        for (;; n = next(n)) {
            if (!n) {
                report_error(4, "Bad voice list: voice %d has no end of page after its page start", v);
                break;
            }
            if (kind(n) == ENDSYST && xendpage(n))
                break;
            if (!range_selected(n))
                continue;
            if (pending)
                apply_to_selected_run(pending, callback, with_partner);
            pending = n;
        }
    }
    if (pending)
        apply_to_selected_run(pending, callback, with_partner);
}

void for_each_selected(SelectionCallback callback)
{
    if (MODE == MUSIC_MODE && group_selected)
        for_each_selected_range(callback, 0);
    else if (insertion_point)
        callback(insertion_point);
}

void for_each_selected_redraw(SelectionCallback callback, int16_t flag, int16_t with_partner)
{
    if (group_selected && MODE != MUSIC_MODE) {
        for_each_selected_range(callback, with_partner);
    } else if (current_anno) {
        if (with_partner && first_line_piece(current_anno)) {
            Node partner = line_partner(current_anno);
            if (partner)
                callback(partner);
        }
        callback(current_anno);
    } else if (flag == -1) {
        callback(template_text_anno);
        callback(template_line_anno);
    }
    if (flag == 1)
        offscreen_to_window();
}

// A placed rest drawn as a combined rest stands for the unplaced rests after
// it (across bar lines when xscrrestchar is 2): they follow its selection.
static void toggle_combined_rests(Node rest)
{
    Node d = ntdata_of(rest);
    int combined = d ? int(xscrrestchar(d)) : 0;
    if (!combined || !is_placed_note(rest) || !xrest(rest))
        return;
    for (Node n = next(rest); n && kind(n) != ENDSYST; n = next(n)) {
        if (kind(n) == BAR && combined != 2)
            break;
        if (!is_note(n) || !xrest(n))
            continue;
        if (is_placed_note(n))
            break;
        set_xselected(n, !xselected(n));
    }
}

void toggle_xselected(Node node)
{
    if (is_note(node)) {
        set_xselected(node, !xselected(node));
        if (xselected(node))
            group_highlight_note(node);
        else
            group_unhighlight_note(node);
        toggle_combined_rests(node);
        return;
    }
    Node d = next(node);
    if (d && kind(d) == PDATA) {
        // A continuation piece of a line follows its first piece.
        bool continuation = kind(node) == LINE && xline_eocvar(node) == 0 && xline_ord(node) == 1;
        if (continuation && !xanno_selected(d))
            return;
        set_xanno_selected(d, !xanno_selected(d));
        group_highlight_anno(node);
        offscreen_to_window();
        return;
    }
    report_error(4, "Expected anno in toggle_xselected, got %hd and %hd", int16_t(kind(node)),
                 int16_t(d ? kind(d) : 0));
}

int16_t remember_first_selected(Node node)
{
    if (first_selected && is_placed_note(first_selected))
        return 0;
    first_selected = node;
    return 0;
}

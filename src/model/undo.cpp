// The two history lists: opening groups, dropping them, and the count of
// nodes they hold.
#include "model/undo.h"

#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/view_state.h"

Node undo_list_head[2], undo_list_tail[2];
int16_t undo_list_index = 0;
int32_t undo_node_count = 0;
bool undo_replaying = false;
uint32_t undo_edit_count = 0;

void undo_trace(Node, const char *) { ++undo_edit_count; }

int32_t undo_held_node_count() { return undo_node_count; }

// Frees the run first..last of history nodes (already unlinked from its list).
static void free_history_run(Node first, Node last)
{
    // Only first is passed on, so the run has to end by its own links. The callers adjust
    // undo_node_count themselves.
    set_back(first, NIL);
    set_next(last, NIL);
    destroy_Orlan_list(first);
}

static int32_t run_length(Node first, Node last)
{
    int32_t c = 1;
    for (Node n = first; n != last; n = next(n))
        ++c;
    return c;
}

// Appends the run first..last (count nodes) to the list being recorded.
void undo_append(Node first, Node last, int32_t count)
{
    // count must be the exact length of the run, because undo_node_count grows by it unchecked: an
    // UNDO with one copied node counts 2.
    int16_t i = undo_list_index;
    set_back(first, undo_list_tail[i]);
    set_next(last, NIL);
    if (undo_list_tail[i])
        set_next(undo_list_tail[i], first);
    else
        undo_list_head[i] = first;
    undo_list_tail[i] = last;
    undo_node_count += count;
}

void undo_common_start(Node node, const char *label)
{
    undo_trace(node, label);
    // A new change makes the redo records stale, so they go. During a replay they stay, because
    // Undo is recording into that very list.
    if (!undo_replaying && undo_list_head[1])
        forget_undo(0);
    // Guarantees that a record has a MARK somewhere before it; replay searches backwards for one.
    if (!undo_list_head[undo_list_index])
        start_undo_group(1);
}

void insertion_point_xy(int16_t *x, int16_t *y)
{
    *x = *y = 0;
    Node d = insertion_point ? next(insertion_point) : NIL;
    if (d && raw_kind(insertion_point) == NOTE && raw_kind(d) == NTDATA) {
        *x = int16_t(xscrhdx(d));
        *y = int16_t(xscrhdy(d));
    }
}

void start_undo_group(int16_t force)
{
    int16_t i = undo_list_index;
    if (!undo_list_head[i] && !force)
        return;
    Node mark = undo_list_tail[i];
    // A trailing MARK is reused and its fields refreshed, so two calls with nothing recorded
    // between them leave one empty group, not two.
    bool fresh = !mark || raw_kind(mark) != MARK;
    if (fresh)
        mark = newOrlan(MARK, 0); // may drop older groups; undo_append reads the tail afresh
    set_xmark_page(mark, 0);
    // The cast to one byte avoids sign extension: a context of -1 is stored as 255.
    set_xmark_context(mark, uint32_t(uint8_t(current_context)));
    int16_t x, y;
    insertion_point_xy(&x, &y);
    set_xmark_insx(mark, x);
    set_xmark_insy(mark, y);
    if (fresh)
        undo_append(mark, mark, 1);
}

void join_undo_groups_after(Node mark)
{
    int16_t i = undo_list_index;
    bool found = false;
    // Compares addresses only, since mark may already have been freed by trimming; its kind is
    // read after it has been found.
    for (Node n = undo_list_head[i]; n && !found; n = next(n))
        found = n == mark;
    if (!found || raw_kind(mark) != MARK)
        return;
    for (Node n = next(mark); n;) {
        Node following = next(n);
        // The last MARK has no following node and stays as the open group, so the tail never
        // changes. MARK a, records, MARK b, records, MARK c becomes a, both sets of records, c.
        if (raw_kind(n) == MARK && following) {
            set_next(back(n), following);
            set_back(following, back(n));
            free_history_run(n, n);
            --undo_node_count;
        }
        n = following;
    }
}

void remove_empty_undo_group()
{
    int16_t i = undo_list_index;
    Node tail = undo_list_tail[i];
    if (!tail || raw_kind(tail) != MARK || tail == undo_list_head[i])
        return;
    // The list now ends in a record. Unless a group is opened first, the next record joins the
    // previous command's group, and undo_redo discards a history that does not end in a MARK.
    undo_list_tail[i] = back(tail);
    set_next(undo_list_tail[i], NIL);
    free_history_run(tail, tail);
    --undo_node_count;
}

static void free_list(int i)
{
    if (!undo_list_head[i])
        return;
    // The length is taken first, as the walk needs the nodes that the next line frees.
    undo_node_count -= run_length(undo_list_head[i], undo_list_tail[i]);
    free_history_run(undo_list_head[i], undo_list_tail[i]);
    undo_list_head[i] = undo_list_tail[i] = NIL;
}

void forget_undo(int16_t both)
{
    free_list(1);
    if (both)
        free_list(0);
    undo_list_index = 0;
}

bool trim_undo_history()
{
    // The undo list is tried first; the redo list gives up a group only when the undo list has
    // none to drop.
    for (int i = 0; i < 2; ++i) {
        // The list a replay is reading must keep every node: the group being
        // replayed may be its only one. The pool grows instead.
        if (undo_replaying && i == 1 - undo_list_index)
            continue;
        Node head = undo_list_head[i];
        if (!head)
            continue;
        int32_t count = 1;
        Node n = next(head);
        while (n && raw_kind(n) != MARK) {
            ++count;
            n = next(n);
        }
        // Without a second MARK the only group may still be receiving records, so it is kept.
        if (!n)
            continue;
        // Only an empty open group would remain, so the list is cleared together with that MARK.
        if (n == undo_list_tail[i]) {
            free_list(i);
            return true;
        }
        // n becomes the new head. With MARK, UNDO, copy, MARK and more, count is 3 and the second
        // MARK stays.
        Node last = back(n);
        set_back(n, NIL);
        free_history_run(head, last);
        undo_list_head[i] = n;
        undo_node_count -= count;
        return true;
    }
    return false;
}

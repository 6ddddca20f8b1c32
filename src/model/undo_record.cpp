// The recording forms of the list changes: each makes its change and puts
// the record that reverses it at the end of the list being recorded.
//
// Every node a record needs is taken from the pool before the history is
// touched: taking a node may make the pool drop the oldest command, and that
// must never happen between opening a group and appending to it.
#include <cstring>

#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"

Node find_perm_node(Node node, bool flag)
{
    int16_t derived = flag ? DERIVED_AND_PARAM : DERIVED_WITH_LINES;
    for (Node n = node; n; n = back(n))
        if (!temp_node(n, derived))
            return n;
    report_error(4, "NIL search result in find_perm_node(xxx,%s)", flag ? "TRUE" : "FALSE");
    return NIL;
}

Node skip_note_attributes(Node node)
{
    if (!node || kind(node) != NOTE)
        return node;
    for (Node n = next(node); n && temp_node(n, NOTE_LAYOUT); n = next(n))
        node = n;
    return node;
}

static void set_record_prev(Node undo, uint8_t op, Node prev)
{
    set_xundo_op(undo, op);
    set_xundo_prev(undo, prev);
    // A replay records the reverse of a change to a node's context before
    // it gives the context back: the node's own kind then, not the NA it
    // reads as for the moment, lets the reverse replay check it.
    const int prev_kind = !prev ? 0 : undo_replaying ? raw_kind(prev) : kind(prev);
    set_xundo_prevkind(undo, uint32_t(prev_kind));
}

void insertvc_list_with_undo(Node first, Node last, Node place)
{
    if (!first) {
        report_error(4, "Bad call to insertvc_with_undo!");
        return;
    }
    if (!last)
        last = last_of_run(first);
    set_back(first, NIL);
    Node last_perm = find_perm_node(last, true);
    if (!last_perm) {
        report_error(4, "Call to insertvc_with_undo without permanent nodes! First node %hd (%s).",
                     int16_t(kind(first)), node_kind_name(first));
        insertvc_list(first, last, place);
        return;
    }
    Node undo = newOrlan(UNDO, 0);
    undo_common_start(first, "insertvc_list_with_undo");
    insertvc_list(first, last, place);
    set_record_prev(undo, UNDO_INSERT, find_perm_node(place, false));
    set_xundo_last(undo, last_perm);
    undo_append(undo, undo, 1);
}

void insertvc_with_undo(Node node, Node place) { insertvc_list_with_undo(node, node, place); }

Node copyvc_list_with_undo(Node first, Node last, Node place)
{
    if (!first)
        return place;
    Node copies = NIL, tail = NIL;
    for (Node n = first; n; n = next(n)) {
        Node c = copyOrlan(n);
        // A copy made in a part's view belongs to that view, unless the
        // original was meant for several views.
        if (current_context != 1 && raw_context(c) >= 1)
            rec(c)[1] = uint8_t(int8_t(current_context));
        if (tail) {
            set_next(tail, c);
            set_back(c, tail);
        } else {
            copies = c;
        }
        tail = c;
        if (n == last)
            break;
    }
    insertvc_list_with_undo(copies, tail, place);
    return tail;
}

void removevc_list_with_undo(Node first, Node last)
{
    if (!first || !last || !back(first) || !next(last)) {
        report_error(4, "Bad call to removevc_list_with_undo!");
        if (first)
            removevc_list(first, last);
        return;
    }
    Node undo = newOrlan(UNDO, 0);
    undo_common_start(first, "removevc_list_with_undo");
    Node before = back(first), after = next(last);
    set_record_prev(undo, UNDO_REMOVE, find_perm_node(before, false));
    set_next(before, after);
    set_back(after, before);
    set_next(undo, first);
    set_back(first, undo);
    int32_t count = 1;
    for (Node n = first; n != last; n = next(n))
        ++count;
    undo_append(undo, last, count + 1);
}

void removevc_with_undo(Node node) { removevc_list_with_undo(node, node); }

void modifyvc_with_undo(Node node)
{
    if (!node) {
        report_error(4, "Bad call to modifyvc_with_undo!");
        return;
    }
    if (find_perm_node(node, true) != node) {
        report_error(4, "Temporary node for modifyvc_with_undo %hd (%s)!", int16_t(kind(node)),
                     node_kind_name(node));
        return;
    }
    Node undo = newOrlan(UNDO, 0);
    // The copy keeps the node's context byte: undoing restores it.
    Node copy = copyOrlan(node);
    undo_common_start(node, "modifyvc_with_undo");
    set_record_prev(undo, UNDO_MODIFY, node);
    set_next(undo, copy);
    set_back(copy, undo);
    undo_append(undo, copy, 2);
}

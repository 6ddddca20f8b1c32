// Undo and Redo: replaying the last group of one history list while its
// inverse is recorded into the other.
#include <cstring>

#include "editing/editing_services.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"

namespace {

bool live(Node n) { return node_in_pool(n) && raw_kind(n) != FREE; }

// The records of a group: each UNDO with the nodes that follow it up to the
// next UNDO or the group's end.
int32_t payload_length(Node undo, Node end)
{
    int32_t c = 0;
    for (Node n = next(undo); n != end && raw_kind(n) != UNDO; n = next(n))
        ++c;
    return c;
}

enum class GroupCheck { ok, mismatch, bad_op };

// Checks the whole group open..end before anything is changed, so that a
// replay never stops half way.
GroupCheck check_group(Node open, Node end, int *bad_op)
{
    if (next(open) == end)
        return GroupCheck::ok;
    if (raw_kind(next(open)) != UNDO)
        return GroupCheck::mismatch;
    for (Node n = next(open); n != end; n = next(n)) {
        if (raw_kind(n) != UNDO)
            continue;
        int32_t payload = payload_length(n, end);
        switch (xundo_op(n)) {
        case UNDO_INSERT:
            if (payload != 0 || !live(xundo_last(n)))
                return GroupCheck::mismatch;
            break;
        case UNDO_REMOVE:
            if (payload == 0)
                return GroupCheck::mismatch;
            break;
        case UNDO_MODIFY:
            if (payload != 1)
                return GroupCheck::mismatch;
            break;
        default:
            *bad_op = int(xundo_op(n));
            return GroupCheck::bad_op;
        }
    }
    return GroupCheck::ok;
}

void replay_record(Node undo, Node boundary)
{
    Node prev = xundo_prev(undo);
    switch (xundo_op(undo)) {
    case UNDO_REMOVE: {
        Node first = next(undo), last = back(boundary);
        int32_t count = 0;
        for (Node n = first;; n = next(n)) {
            ++count;
            if (raw_kind(n) == NOTE)
                set_xselected(n, 0);
            if (n == last)
                break;
        }
        set_next(undo, boundary);
        set_back(boundary, undo);
        undo_node_count -= count; // the run goes back into the piece
        insertvc_list_with_undo(first, last, skip_note_attributes(prev));
        break;
    }
    case UNDO_MODIFY:
        modifyvc_with_undo(prev);
        std::memcpy(rec(prev) + 1, rec(next(undo)) + 1, 23);
        if (raw_kind(prev) == NOTE)
            set_xselected(prev, 0);
        break;
    case UNDO_INSERT:
        removevc_list_with_undo(next(skip_note_attributes(prev)),
                                skip_note_attributes(xundo_last(undo)));
        break;
    }
}

void discard_history(const char *message)
{
    report_error(4, "%s", message);
    forget_undo(1);
}

} // namespace

void undo_redo(int16_t which)
{
    if (which != 0 && which != 1)
        return;
    int s = 1 - which;
    if (!undo_list_head[s])
        return;
    // A text being typed is finished first: its nodes go into the history
    // as a group of their own before the lists are read.
    if (MODE != MUSIC_MODE) {
        change_MODE(MUSIC_MODE);
        start_undo_group(0);
    }
    if (!undo_list_head[s])
        return;
    ++undo_edit_count;
    static const char *const cannot_undo = "Sorry, due to a program problem, you cannot Undo.";
    for (Node n = undo_list_head[s]; n; n = next(n))
        if (raw_kind(n) == UNDO &&
            (!live(xundo_prev(n)) || uint32_t(raw_kind(xundo_prev(n))) != xundo_prevkind(n))) {
            discard_history(cannot_undo);
            return;
        }
    Node tail = undo_list_tail[s];
    if (raw_kind(tail) != MARK) {
        discard_history("Undo does not end with a MARK node!  Cannot undo.");
        return;
    }
    if (!back(tail))
        return; // a group opened, nothing recorded in it
    Node open = back(tail);
    while (open && raw_kind(open) != MARK)
        open = back(open);
    int bad_op = 0;
    GroupCheck check = open ? check_group(open, tail, &bad_op) : GroupCheck::mismatch;
    if (check == GroupCheck::bad_op) {
        report_error(4, "Unexpected Undo/Redo operation = %hd", int16_t(bad_op));
        forget_undo(1);
        return;
    }
    if (check != GroupCheck::ok) {
        discard_history(cannot_undo);
        return;
    }

    int16_t x, y;
    insertion_point_xy(&x, &y);
    if (insertion_point)
        stop_flashing(insertion_point);
    insertion_point = NIL;

    undo_list_index = which;
    undo_replaying = true;
    Node boundary = tail;
    for (Node n = back(tail); n != open;) {
        Node before = back(n); // taken before the record is replayed
        if (raw_kind(n) == UNDO) {
            replay_record(n, boundary);
            boundary = n;
        }
        n = before;
    }
    start_undo_group(0);

    if (open == undo_list_head[s]) {
        int32_t count = 0;
        for (Node n = open; n; n = next(n))
            ++count;
        undo_node_count -= count;
        destroy_Orlan_list(open);
        undo_list_head[s] = undo_list_tail[s] = NIL;
    } else {
        Node keep = back(open), last = back(tail);
        int32_t count = 1;
        for (Node n = open; n != last; n = next(n))
            ++count;
        set_next(keep, tail);
        set_back(tail, keep);
        set_back(open, NIL);
        set_next(last, NIL);
        undo_node_count -= count;
        destroy_Orlan_list(open);
    }

    undo_list_index = 0;
    undo_replaying = false;
    pages_after_replay();
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 2, 0);
    select_nearest_note(x, y, 0, 0);
}

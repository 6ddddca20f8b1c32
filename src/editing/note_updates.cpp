// The one road by which notes enter and leave a voice, with undo, keeping
// the chord ends, the times to the next chord and the accidentals right.
#include "editing/note_updates.h"

#include <cstdlib>

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "editing/paste.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "midi/midi_services.h"
#include "model/accidentals_in_force.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"

namespace {

bool is_dependent(Node n)
{
    int k = kind(n);
    return k == SPACC || k == COLOR || k == TSMOD;
}

// Forward over the layout nodes that belong to the note (or node) before.
Node past_layout(Node n)
{
    while (next(n) && temp_node(next(n), NOTE_LAYOUT))
        n = next(n);
    return n;
}

Node note_before(Node n)
{
    for (Node m = back(n); m; m = back(m))
        if (is_note(m))
            return m;
    return NIL;
}

Node note_after(Node n)
{
    for (Node m = next(n); m && kind(m) != ENDSYST; m = next(m))
        if (is_note(m))
            return m;
    return NIL;
}

// A single removed note hands its chord end and its time on.
void hand_on_chord_time(Node gone, Node prev, Node after)
{
    if (prev && !xendvcd(prev)) {
        modifyvc_with_undo(prev);
        set_xendvcd(prev, xendvcd(gone));
        set_xttn(prev, xttn(prev) + xttn(gone));
    } else if (after && !xendvcd(gone)) {
        modifyvc_with_undo(after);
        set_xttn(after, xttn(after) + xttn(gone));
    }
}

// A PRINT left with no notes after it, or doubled, goes.
void drop_orphan_prints(Node delstart, Node delend, Node prev, Node after)
{
    Node p1 = findfirst(PRINT, delstart, ENDSYST), p2 = findnext(PRINT, delend);
    if (!after) {
        if (p1 && prev)
            removevc_with_undo(p1);
        if (p2)
            removevc_with_undo(p2);
    } else if (p1 && p2) {
        removevc_with_undo(p2);
    }
}

// Unlinks delstart..delend (with their layout nodes, dependent nodes and
// note-bound annotations); returns the node they followed.
Node remove_run(Node delstart, Node delend)
{
    adjust_accidental_plotting(103, delstart, delend, 0);
    delend = past_layout(delend);
    // The notes fade on the page until the reformat shows the change.
    bool dimmed = false;
    for (Node n = delstart;; n = next(n)) {
        if (is_placed_note(n)) {
            dim_note(n, 0);
            dimmed = true;
        }
        if (n == delend)
            break;
    }
    if (dimmed)
        offscreen_to_window();
    unary_node(UNARY_DELETE, delstart);
    delete_note_annos(delstart);
    // Place data of the annotations left before the run is made again by
    // formatting.
    for (Node n = back(delstart); n && !is_note(n) && kind(n) != ENDSYST;) {
        Node before = back(n);
        if (raw_kind(n) == PDATA) {
            removevc(n);
        }
        n = before;
    }
    Node place = back(delstart);
    removevc_list_with_undo(delstart, delend);
    return place;
}

} // namespace

Node unary_node(int16_t operation, Node node)
{
    switch (operation) {
    case UNARY_COPY: {
        if (!node || kind(node) != NOTE) {
            report_error(4, "Note error for UNARY_COPY in unary_node()!");
            return NIL;
        }
        Node found[3] = {};
        static const int order[3] = {SPACC, COLOR, TSMOD};
        for (Node n = back(node); n && !is_note(n) && kind(n) != ENDSYST; n = back(n))
            for (int i = 0; i < 3; ++i)
                if (kind(n) == order[i] && !found[i])
                    found[i] = n;
        for (Node d : found)
            if (d)
                paste_append(copyOrlan(d));
        return node;
    }
    case UNARY_DELETE:
        if (!node || kind(node) != NOTE) {
            report_error(4, "Note error for UNARY_DELETE in unary_node()!");
            return NIL;
        }
        for (Node n = back(node); n && !is_note(n) && kind(n) != ENDSYST;) {
            Node before = back(n);
            if (is_dependent(n))
                removevc_with_undo(n);
            n = before;
        }
        return node;
    case UNARY_SKIP:
        while (node && is_dependent(node))
            node = next(node);
        return node;
    default:
        report_error(4, "Illegal operation for unary_node()!");
        return NIL;
    }
}

void do_Orlan_update(int16_t mode, Node nfirst, Node nlast, Node delstart, Node delend, int16_t perf)
{
    if (insertion_point)
        stop_flashing(insertion_point);
    insertion_point = NIL;
    int32_t ttn = 0;
    if (mode == REPLACE_RUN) {
        Node n = delstart;
        for (; n; n = next(n)) {
            if (is_note(n))
                ttn += xttn(n);
            if (n == delend)
                break;
        }
        if (!n) {
            // The voice stays as it was and the new notes go back to the pool.
            report_error(4, "bad delend in do_Orlan_update (replace)");
            destroy_Orlan_list(nfirst);
            return;
        }
    } else if (mode == ADD_TO_CHORD) {
        modifyvc_with_undo(delstart);
        ttn = xttn(delstart);
        set_xttn(delstart, 0);
        set_xendvcd(delstart, 0);
    }
    Node prev = NIL, after = NIL;
    if (mode == REMOVE_RUN) {
        if (xgrace(delstart))
            change_grace_times(delstart, delend, 0);
        prev = note_before(delstart);
        after = note_after(delend);
        if (delstart == delend)
            hand_on_chord_time(delstart, prev, after);
        drop_orphan_prints(delstart, delend, prev, after);
    }
    Node place = delend ? remove_run(delstart, delend) : past_layout(delstart);
    if (mode == REMOVE_RUN) {
        if (prev && xgrace(prev))
            change_grace_times(prev, prev, 1);
        else if (after && xgrace(after))
            change_grace_times(after, after, 1);
    } else {
        insertvc_list_with_undo(nfirst, nlast, place);
        Node first_note = unary_node(UNARY_SKIP, nfirst);
        adjust_accidental_plotting(102, first_note, nlast, 0);
        if (perf)
            set_default_performance(first_note, nlast, 1, perf != 2, 43, ttn);
    }
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
}

#include "model/in_force.h"

#include <algorithm>

#include "model/fields.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_chains.h"

namespace {

bool chained_note(Node n) { return formatter_vis_noterest(n) != 0; }

// Walks from node (itself included) in one direction through its voice
// until a chained note: a node of kind found first is the answer. Gives the
// chained note in *note, or NIL when an ENDSYST or the list's end came first.
template <Node (*Step)(Node)> Node search_run(int kind_sought, Node node, Node *note)
{
    *note = NIL;
    for (Node p = node; p; p = Step(p)) {
        if (chained_note(p)) {
            *note = p;
            return NIL;
        }
        int k = kind(p);
        if (k == kind_sought)
            return p;
        if (k == ENDSYST)
            return NIL;
    }
    return NIL;
}

} // namespace

Node look_in_staff_list(int kind_sought, Node node)
{
    Node note;
    if (Node found = search_run<back>(kind_sought, node, &note))
        return found;
    if (!note) {
        if (Node found = search_run<next>(kind_sought, next(node), &note))
            return found;
        if (!note)
            return NIL;
    }
    // Back along the staff chain, through the run before each note.
    for (;;) {
        if (Node found = findfirst(kind_sought, note, ENDSYST))
            return found;
        Node prev = chain_prev(note);
        if (!prev || startstf(prev))
            return note;
        note = prev;
    }
}

Node find_object(int kind_sought, Node note)
{
    if (kind_sought != CLEF && kind_sought != KEYSIG && kind_sought != TIMESIG) {
        report_error(4, "unrecognized objkind in find_object");
        return NIL;
    }
    Node r = look_in_staff_list(kind_sought, note);
    if (!r)
        return NIL;
    if (kind(r) == kind_sought)
        return r;
    if (!chained_note(r)) {
        report_error(4, "FtoE: Inconsistent result from 'look_in_staff_list' in find_object");
        return NIL;
    }
    // First on its staff in this system: what the formatter recorded for
    // the voice at the system start.
    const VDATA &vd = voice_data[xvoice(r)];
    return kind_sought == CLEF ? vd.clef : kind_sought == KEYSIG ? vd.keysig : vd.timesig;
}

int16_t find_sstaff(Node node)
{
    if (!node) {
        report_error(4, "Bad call on find_sstaff");
        return -1;
    }
    Node print = findprev_until(PRINT, node, 0, 0);
    return print ? int16_t(xsstaff(print)) : -1;
}

int16_t count_system_staves(Node node, int16_t from_page)
{
    // The system is counted the way nodes_at_system counts it, so that the
    // ENDSYST found ends node's own system on every page.
    nodes_at_system(int16_t(system_number(node, from_page) + 1), from_page);
    int32_t most = -1;
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node end = system_nodes[v];
        if (!end || voice_inactive(v))
            continue;
        bool notes_unprinted = true; // notes seen since the last PRINT, or no PRINT yet
        for (Node p = back(end); p; p = back(p)) {
            int k = kind(p);
            if (k == PRINT) {
                most = std::max<int32_t>(most, xsstaff(p));
                notes_unprinted = false;
            } else if (k == NOTE) {
                notes_unprinted = true;
            } else if (k == ENDSYST) {
                if (notes_unprinted)
                    if (Node print = findprev_until(PRINT, p, 0, 0))
                        most = std::max<int32_t>(most, xsstaff(print));
                break;
            }
        }
    }
    return int16_t(most + 1);
}

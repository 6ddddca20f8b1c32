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

// The kinds of a search for several at once that are not found yet, a bit
// per entry of kinds.
struct Sought {
    const int *kinds;
    int count;
    Node *found;
    unsigned open;

    void take(int i, Node p)
    {
        found[i] = p;
        open &= ~(1u << i);
    }
};

// Walks from node (itself included) in one direction through its voice
// until a chained note: a node of an open kind met first is the answer for
// that kind. Gives the chained note, or NIL when an ENDSYST or the list's
// end came first or every kind was found.
template <Node (*Step)(Node)> Node search_run(Sought &s, Node node)
{
    for (Node p = node; p && s.open; p = Step(p)) {
        if (chained_note(p))
            return p;
        int k = kind(p);
        for (int i = 0; i < s.count; ++i)
            if (s.open >> i & 1 && s.kinds[i] == k)
                s.take(i, p);
        if (k == ENDSYST)
            return NIL;
    }
    return NIL;
}

// The open kinds in the run before a chained note, as findfirst finds
// them. With several kinds open one walk tells which of them the run holds.
void search_before(Sought &s, Node note)
{
    const bool several = (s.open & (s.open - 1)) != 0;
    const uint64_t present = several ? run_kinds(note) : ~uint64_t(0);
    for (int i = 0; i < s.count; ++i) {
        if (!(s.open >> i & 1))
            continue;
        const int k = s.kinds[i];
        if (k >= FIRST_KIND && k <= LAST_KIND && !(present & kind_bit(k)))
            continue;
        if (Node f = findfirst(k, note, ENDSYST))
            s.take(i, f);
    }
}

} // namespace

void look_in_staff_list_kinds(const int *kinds, int count, Node node, Node *found)
{
    Sought s{kinds, count, found, (1u << count) - 1};
    for (int i = 0; i < count; ++i)
        found[i] = NIL;
    Node note = search_run<back>(s, node);
    if (!s.open)
        return;
    if (!note) {
        note = search_run<next>(s, next(node));
        if (!note)
            return;
    }
    // Back along the staff chain, through the run before each note.
    for (;;) {
        search_before(s, note);
        if (!s.open)
            return;
        Node prev = chain_prev(note);
        if (!prev || startstf(prev)) {
            for (int i = 0; i < count; ++i)
                if (s.open >> i & 1)
                    s.take(i, note);
            return;
        }
        note = prev;
    }
}

Node look_in_staff_list(int kind_sought, Node node)
{
    Node found;
    look_in_staff_list_kinds(&kind_sought, 1, node, &found);
    return found;
}

namespace {

bool object_kind(int kind_sought)
{
    if (kind_sought == CLEF || kind_sought == KEYSIG || kind_sought == TIMESIG)
        return true;
    report_error(4, "unrecognized objkind in find_object");
    return false;
}

// For the first chained note of its staff in this system: what the
// formatter recorded for the voice at the system start.
Node recorded_object(int kind_sought, Node first)
{
    const VDATA &vd = voice_data[xvoice(first)];
    return kind_sought == CLEF ? vd.clef : kind_sought == KEYSIG ? vd.keysig : vd.timesig;
}

} // namespace

Node find_object(int kind_sought, Node note)
{
    if (!object_kind(kind_sought))
        return NIL;
    Node r = look_in_staff_list(kind_sought, note);
    if (!r)
        return NIL;
    if (kind(r) == kind_sought)
        return r;
    if (!chained_note(r)) {
        report_error(4, "FtoE: Inconsistent result from 'look_in_staff_list' in find_object");
        return NIL;
    }
    return recorded_object(kind_sought, r);
}

Node find_object_known(int kind_sought, Node note, const std::function<bool(Node, Node *)> &known)
{
    if (!chained_note(note))
        return find_object(kind_sought, note);
    if (!object_kind(kind_sought))
        return NIL;
    // The walk of look_in_staff_list from a chained note.
    for (Node n = note;; ) {
        Node object;
        if (known(n, &object))
            return object;
        if (Node f = findfirst(kind_sought, n, ENDSYST))
            return f;
        Node prev = chain_prev(n);
        if (!prev || startstf(prev))
            return recorded_object(kind_sought, n);
        n = prev;
    }
}

Node kept_in_force_before(int kind_sought, Node node)
{
    const int voice = int(xvoice(node));
    const VDATA *kept = format_pass_run && voice >= 0 && voice < MAX_VOICES ? &voice_data[voice] : nullptr;
    if (!kept || !kept->kept_start || (kind_sought != TIMESIG && kind_sought != PRINT))
        return findprev_until(kind_sought, node, 0, 0);
    for (Node p = back(node); p; p = back(p)) {
        int k = kind(p);
        if (k == kind_sought)
            return p;
        if (k == ENDSYST) {
            if (p != kept->kept_start)
                return findprev_until(kind_sought, next(p), 0, 0);
            const Node answer = kind_sought == TIMESIG ? kept->timesig_before : kept->print_before;
#ifndef NDEBUG
            if (answer != findprev_until(kind_sought, p, 0, 0))
                report_error(4, "the node kept in force for a system is not the one a walk back finds");
#endif
            return answer;
        }
    }
    return NIL;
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

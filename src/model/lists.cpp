/*
 * Links, copies and removes nodes in the doubly linked voice lists. Insertions end in
 * insertvc_list and removals in unlinkvc_list, and both update list_edit_count before touching a
 * link, while the run can still be walked.
 */
#include "model/lists.h"

#include "model/fields.h"
#include "model/pool.h"
#include "model/list_edits.h"

uint32_t list_edit_count = 0;

namespace {

// Looks at first through last, or to the list's end when last is NIL; one node of another kind
// makes the answer false.
bool layout_only(Node first, Node last)
{
    for (Node n = first; n; n = next(n)) {
        switch (raw_kind(n)) {
        case NTDATA: case PDATA: case CDDATA: case CDDATA2: case NTVIEW: case PVIEW: break;
        default: return false;
        }
        if (n == last)
            break;
    }
    return true;
}

void count_link_change(Node first, Node last)
{
    if (!layout_only(first, last))
        ++list_edit_count;
}

} // namespace

Node last_of_run(Node n)
{
    while (next(n))
        n = next(n);
    return n;
}

void insertvc(Node node, Node place) { insertvc_list(node, node, place); }

void insertvc_list(Node first, Node last, Node place)
{
    if (!first)
        return;
    if (!last)
        last = last_of_run(first);
    count_link_change(first, last);
    Node after = next(place);
    set_back(first, place);
    set_next(place, first);
    set_next(last, after);
    if (after)
        set_back(after, last);
}

// Returns the last copy, or place itself when first is NIL.
Node copyvc_list(Node first, Node last, Node place)
{
    Node at = place;
    for (Node n = first; n; n = next(n)) {
        Node c = copyOrlan(n);
        insertvc(c, at);
        at = c;
        if (n == last)
            break;
    }
    return at;
}

void removevc(Node node)
{
    // Without this the chord would lose its end and run on into the next one.
    if (raw_kind(node) == NOTE && kind(node) == NOTE && xendvcd(node)) {
        // The chord keeps an end: the nearest note before takes it over.
        for (Node p = back(node); p; p = back(p))
            if (kind(p) == NOTE) {
                set_xendvcd(p, 1);
                break;
            }
    }
    unlinkvc_list(node, node);
    destroyOrlan(node);
}

void unlinkvc_list(Node first, Node last)
{
    count_link_change(first, last);
    Node before = back(first), after = next(last);
    if (before)
        set_next(before, after);
    if (after)
        set_back(after, before);
    set_back(first, NIL);
    set_next(last, NIL);
}

// Front to back, so when a chord's end goes, the flag lands on the nearest note before the run.
void removevc_list(Node first, Node last)
{
    for (Node n = first; n;) {
        Node following = next(n); // taken before the node is freed
        bool at_last = n == last;
        removevc(n);
        if (at_last)
            break;
        n = following;
    }
}

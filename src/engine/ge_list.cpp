// The graphic-element list itself: starting a list while the
// previous page's list survives for hit tests, appending a node, and the
// nodes of dropped lists kept for later ones.
#include "engine/ge_list.h"

#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"

// A page's elements are made, and later dropped, a whole list at a time.
// A dropped list's nodes are kept, in their order, for the elements of a
// page formatted later, instead of going back to the pool one by one: the
// pool's free list is shuffled by the formatter's short-lived nodes, and a
// list built from it scatters over memory, so every walk over it (building,
// plotting, hit tests, freeing) waits on the cache. Kept nodes that a page
// did not need go back to the pool when the page completes.
static void free_spare()
{
    if (!spare_GE_first)
        return;
    set_back(spare_GE_first, NIL); // may still name a node since reused
    destroy_Orlan_list(spare_GE_first);
    spare_GE_first = NIL;
}

// Puts the run first..last in front of the kept nodes.
static void keep_spare(Node first, Node last)
{
    set_next(last, spare_GE_first);
    spare_GE_first = first;
}

static void free_old_list()
{
    if (!old_GE_head)
        return;
    destroy_Orlan_list(old_GE_head);
    old_GE_head = NIL;
}

void GEinit(int16_t save_old)
{
    if (!GE_head) {
        report_error(4, "GEinit called with GE_head == NIL");
        return;
    }
    if (!save_old && old_GE_head && !PARTIALLY_FORMATTED)
        report_error(4, "GEinit called with !save_old and old_GE_head != NIL");

    if (GE_LIST_AVAIL == 1 && save_old) {
        if (old_GE_head)
            report_error(4, "Old Graphics Object list not NIL in GEinit.");
        if (!next(GE_head))
            report_error(4, "New Graphics Object list is empty in GEinit.");
        // A stale old list would otherwise be lost with its nodes.
        free_old_list();
        old_GE_head = copyOrlan(GE_head);
        Node first = next(GE_head);
        set_next(old_GE_head, first);
        if (first)
            set_back(first, old_GE_head);
        set_next(GE_head, NIL);
        set_back(GE_head, NIL);
    } else {
        // A format started again after an interrupt reuses the nodes of
        // the list it had begun; a view or piece that closes frees them all.
        if (Node first = next(GE_head)) {
            set_back(first, NIL);
            keep_spare(first, GE_tail);
        }
        set_next(GE_head, NIL);
        set_back(GE_head, NIL);
        // Closing a view or the piece in the middle of an interrupted format
        // leaves nobody to free the kept list.
        if (!save_old) {
            free_old_list();
            free_spare();
        }
    }
    GE_tail = GE_head;
    GE_LIST_AVAIL = 0;
    last_GE_owner = NIL;
}

void GE_create_head()
{
    GE_head = newOrlan(GE_CHAR, 0);
    GE_LIST_AVAIL = 0;
    old_GE_head = NIL;
    spare_GE_first = NIL;
    GEinit(0);
}

void GE_free_head()
{
    if (!GE_head)
        return;
    GEinit(0);
    destroyOrlan(GE_head);
    GE_head = GE_tail = NIL;
}

void GE_list_complete()
{
    GE_LIST_AVAIL = 1;
    // The previous page's list is kept for the next page's elements.
    free_spare();
    spare_GE_first = old_GE_head;
    old_GE_head = NIL;
}

Node GEnew(int16_t kind, int16_t drawmode, int16_t ganno_class)
{
    if (drawmode != GE_NORMAL && drawmode != BICMODE)
        report_error(4, "unrecognized drawmode in GE");
    Node n = spare_GE_first;
    if (n) {
        spare_GE_first = next(n);
        renew_node(n, kind, 0);
    } else {
        n = newOrlan(kind, 0);
    }
    // The flags byte shares its bits with every element kind.
    set_gmode(n, uint32_t(drawmode) & 3);
    set_ganno(n, uint32_t(ganno_class) & 3);
    Node tail = GE_tail ? GE_tail : GE_head;
    set_back(n, tail);
    set_next(n, NIL);
    if (tail)
        set_next(tail, n);
    GE_tail = n;
    return n;
}

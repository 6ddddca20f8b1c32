// The graphic-element list itself: starting a list while the
// previous page's list survives for hit tests, and appending a node.
#include "engine/ge_list.h"

#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"

static void free_chain_after(Node head)
{
    if (Node first = next(head))
        destroy_Orlan_list(first);
    set_next(head, NIL);
    set_back(head, NIL);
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
        free_chain_after(GE_head);
        // Closing a view or the piece in the middle of an interrupted format
        // leaves nobody to free the kept list.
        if (!save_old)
            free_old_list();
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
    free_old_list();
}

Node GEnew(int16_t kind, int16_t drawmode, int16_t ganno_class)
{
    if (drawmode != GE_NORMAL && drawmode != BICMODE)
        report_error(4, "unrecognized drawmode in GE");
    Node n = newOrlan(kind, 0);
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

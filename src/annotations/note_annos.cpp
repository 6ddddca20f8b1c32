// The annotations that belong to a note go with it.
#include "annotations/annotations_services.h"
#include "model/fields.h"
#include "model/kinds.h"

void delete_note_annos(Node note)
{
    // The run before the note, from its earliest node.
    Node start = note;
    while (back(start) && raw_kind(back(start)) != NOTE && raw_kind(back(start)) != ENDSYST)
        start = back(start);
    for (Node n = start; n && n != note;) {
        Node head = back(n);
        bool bound = raw_kind(n) == PDATA && head &&
                     ((raw_kind(head) == TPARAM && xeocvar(head)) || (raw_kind(head) == LINE && xline_eocvar(head)));
        // The walk goes on after the node that stood before the deleted head.
        n = bound ? next(delete_anno_nodes(head)) : next(n);
    }
}

// Stand-ins for annotation services whose code is not built yet; each does
// the least its callers rely on. The code that builds one deletes its
// stand-in here; a real definition beside a stand-in fails the link.
#include "annotations/annotations_services.h"
#include "model/fields.h"
#include "model/kinds.h"

void text_idle() {}
int16_t anno_dialog_event(EventRecord *) { return 0; }
Node line_partner(Node) { return NIL; }
void set_palette_check(int16_t, int16_t) {}
void anno_update_palette() {}

// No text is edited yet.
void text_start(int16_t) {}
Node text_finish() { return NIL; }

// Until the annotation records land.
int16_t next_text_char(Node *tparam, Node *text_node, int16_t *index)
{
    if (!*text_node)
        return 0;
    ++*index;
    if (*index < xtext_count && xtext(*text_node, *index))
        return 1;
    Node t = next(*text_node);
    while (t && raw_kind(t) != TEXT && (raw_kind(t) == TPARAM || raw_kind(t) == PDATA))
        t = next(t);
    if (!t || raw_kind(t) != TEXT) {
        *tparam = NIL;
        return 0;
    }
    *index = 0;
    Node head = back(t);
    while (head && raw_kind(head) != TPARAM)
        head = back(head);
    *text_node = t;
    if (head == *tparam)
        return 1;
    if (head && xadjacent(head)) {
        *tparam = head;
        return 1;
    }
    *tparam = *text_node = NIL;
    return 0;
}

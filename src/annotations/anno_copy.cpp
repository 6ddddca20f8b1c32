// The annotation helpers the clipboard and the duplicates share.
#include "annotations/anno_copy.h"

#include "editing/editing_services.h"
#include "editing/paste.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/lists.h"
#include "model/undo.h"

// An annotation is handled as a run of neighbouring nodes, so its note, its end and the place
// before it are all found by walking the links. Copies are inserted with undo as a whole run, then
// cleared of PDATA and PVIEW nodes where the caller wants them placed afresh. A caller that may
// delete a group takes before_group first and hands the result to resume_after afterwards.
Node anno_note(Node anno)
{
    for (Node n = anno; n; n = next(n))
        if (is_placed_note(n))
            return n;
    return NIL;
}

// A line's group ends at its PDATA. A text's runs on through TEXT nodes and adjacent TPARAMs, so
// in TPARAM, PDATA, TEXT, adjacent TPARAM, TEXT, LINE the last is the second TEXT.
Node anno_group_last(Node head)
{
    Node last = head;
    Node n = next(head);
    if (n && raw_kind(n) == PDATA)
        last = n, n = next(n);
    if (raw_kind(head) != TPARAM)
        return last;
    for (; n && (raw_kind(n) == TEXT || (raw_kind(n) == TPARAM && xadjacent(n))); n = next(n))
        last = n;
    return last;
}

// Texts and lines keep these flags in different fields; a value other than EACH_SYSTEM or
// EACH_PAGE reads the every-part flag.
bool dup_flag(Node head, int which)
{
    const bool text = raw_kind(head) == TPARAM;
    switch (which) {
    case EACH_SYSTEM: return text ? xeachsys(head) : xline_eachsys(head);
    case EACH_PAGE: return text ? xeachpage(head) : xline_eachpage(head);
    default: return text ? xeverypart(head) : xline_everypart(head);
    }
}

void set_dup_flag(Node head, int which, bool on)
{
    const bool text = raw_kind(head) == TPARAM;
    switch (which) {
    case EACH_SYSTEM: text ? set_xeachsys(head, on) : set_xline_eachsys(head, on); break;
    case EACH_PAGE: text ? set_xeachpage(head, on) : set_xline_eachpage(head, on); break;
    default: text ? set_xeverypart(head, on) : set_xline_everypart(head, on); break;
    }
}

void set_list_dup_flag(Node first, int which, bool on)
{
    for (Node n = first; n; n = next(n))
        if (is_anno_head(n))
            set_dup_flag(n, which, on);
}

void strip_paste_screen_data()
{
    Node last = NIL;
    for (Node n = paste_list; n;) {
        // Taken before the node is unlinked, as its own link is cleared below.
        Node after = next(n);
        if (raw_kind(n) == PDATA || raw_kind(n) == PVIEW) {
            if (last)
                set_next(last, after);
            else
                paste_list = after;
            if (after)
                set_back(after, last);
            set_next(n, NIL);
            set_back(n, NIL);
            destroyOrlan(n);
        } else {
            last = n;
        }
        n = after;
    }
    // The clipboard's tail moves to the last node that stayed.
    if (last)
        paste_truncate_after(last);
}

namespace {

// Unlinks and frees, without undo, the derived screen data in first..last
// (copies just inserted); the last node that stayed.
Node drop_screen_data(Node first, Node last)
{
    // Starting from the node before the run gives the right answer even if every copy is dropped.
    Node kept = back(first);
    for (Node n = first;;) {
        Node after = next(n);
        // Tested before the removal, after which n must not be relied on.
        const bool end = n == last;
        if (raw_kind(n) == PDATA || raw_kind(n) == PVIEW)
            removevc(n);
        else
            kept = n;
        if (end || !after)
            break;
        n = after;
    }
    return kept;
}

} // namespace

// Getting place back tells the caller that nothing was inserted.
Node insert_paste_copy(Node place, bool screen_data)
{
    if (!paste_list)
        return place;
    Node last = copyvc_list_with_undo(paste_list, NIL, place);
    return screen_data ? last : drop_screen_data(next(place), last);
}

Node copy_group_unplaced(Node head, Node place)
{
    Node last = copyvc_list_with_undo(head, anno_group_last(head), place);
    return drop_screen_data(next(place), last);
}

Node before_group(Node head)
{
    Node prev = back(head);
    while (prev && raw_kind(prev) == PVIEW)
        prev = back(prev);
    return prev;
}

// If the head still follows prev, the walk skips its whole group; if it was deleted, it goes on at
// the first node after prev that is not a PVIEW. The head is read only when found in the list, but
// prev must not be NIL.
Node resume_after(Node prev, Node head)
{
    Node n = next(prev);
    while (n && raw_kind(n) == PVIEW)
        n = next(n);
    return n == head ? next(anno_group_last(head)) : n;
}

// Taking one annotation off the page.
#include "annotations/annotations_services.h"

#include "model/changed_flags.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/undo.h"

namespace {

enum : int16_t { ERASE = 1 };
enum : uint32_t { CLEARED = 2 };
constexpr int16_t UNPLACED = -1000;

} // namespace

// Handles both texts (TPARAM) and lines. The selection and the drawn image go first, while the
// head and its screen data are still there.
void clear_annotation(Node head, Node note)
{
    // Screen data, when there is any, is the PDATA right after the head. Any other neighbour is
    // not part of this annotation, so pd becomes NIL and the later steps pass over it.
    Node pd = next(head);
    if (pd && raw_kind(pd) != PDATA)
        pd = NIL;
    if (head == current_anno) {
        deselect_annotation(1);
    } else if (pd && xanno_selected(pd)) {
        group_highlight_anno(head);
        set_xanno_selected(pd, 0);
    }
    anno_draw(head, ERASE, 0);
    const bool text = kind(head) == TPARAM;
    // The context and the dynamic test are taken now because delete_anno_nodes may remove the head
    // before they are used at the end.
    const int16_t context = int16_t(int8_t(xcontext(head)));
    int16_t trailing = 0;
    const bool dynamic = text && note && dynamic_index_of_text(note, head, &trailing) != NOT_A_DYNAMIC;
    if (text ? xeocvar(head) != 0 : xline_eocvar(head) != 0) {
        // A note-bound annotation stands for a symbol of its note: it stays,
        // cleared, so that the symbol is not drawn again.
        modifyvc_with_undo(head);
        if (text)
            set_xdrawmode(head, CLEARED);
        else
            set_xline_drawmode(head, CLEARED);
        if (pd) {
            set_xscrx1(pd, UNPLACED);
            set_xscry1(pd, UNPLACED);
            set_xscrx2(pd, UNPLACED);
            set_xscry2(pd, UNPLACED);
        }
    } else {
        delete_anno_nodes(head);
    }
    if (voice_count > 0)
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 0, context);
    // Runs last, so that the note is looked at with the dynamic already cleared or deleted.
    if (dynamic)
        set_dynamic_volumes(note);
}

// Edit > Align Annotations: lines the selected annotations up at the top,
// bottom, left or right of the extreme one, or centres them under the
// topmost.
#include <algorithm>

#include "annotations/anno_copy.h"
#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "editing/field_assignment.h"
#include "model/changed_flags.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialogs.h"

namespace {

// The chosen radio button's item number doubles as the alignment mode. It is kept in file-level
// state while two walks pass over the selection: the first finds the outermost edge and the
// annotation that has it, the second shifts each annotation to meet it. The order matters, since
// the second walk reads what the first left behind. Positions come from the PDATA node right after
// each head, where y grows upward, so the top is the largest y.
enum : int16_t { AL_OK = 1, AL_CANCEL = 2, TOP = 4, BOTTOM = 5, LEFT = 6, MIDDLE = 7, RIGHT = 8 };
constexpr int16_t ALIGN_DIALOG = 17678;

using K = ItemKind;
constexpr DialogItemTemplate align_items[] = {
    {3, K::static_text, {14, 10, 300, 20}, "Align the selected annotations at:", item_plain},
    {TOP, K::radio_button, {24, 36, 300, 22}, "Top", item_plain},
    {BOTTOM, K::radio_button, {24, 60, 300, 22}, "Bottom", item_plain},
    {LEFT, K::radio_button, {24, 84, 300, 22}, "Left", item_plain},
    {MIDDLE, K::radio_button, {24, 108, 300, 22}, "Middle (of Top Annotation)", item_plain},
    {RIGHT, K::radio_button, {24, 132, 300, 22}, "Right", item_plain},
    {AL_OK, K::push_button, {234, 166, 80, 26}, "OK", item_plain},
    {AL_CANCEL, K::push_button, {144, 166, 80, 26}, "Cancel", item_plain},
};
constexpr DialogTemplate align_dialogs[] = {
    {ALIGN_DIALOG, "Align Annotations", 330, 204, AL_OK, AL_CANCEL, align_items},
};

struct Box {
    int32_t x1, y1, x2, y2;
};

// Fails when no PDATA follows the head, so an annotation without screen points is passed over. The
// corners come back as stored, in either order, which is why callers take the min or max of each
// pair.
bool screen_box(Node head, Box *b)
{
    Node pd = next(head);
    if (!pd || raw_kind(pd) != PDATA)
        return false;
    *b = {int16_t(xscrx1(pd)), int16_t(xscry1(pd)), int16_t(xscrx2(pd)), int16_t(xscry2(pd))};
    return true;
}

// The command under way, for the selection callbacks.
int16_t how = TOP;
int32_t extreme = 0;
Node extreme_anno = NIL;
bool centred_reported = false;

// Only a strictly better edge replaces the current one, so among equals the first annotation met
// stays the extreme: with tops 120, 300 and 300 it is the second.
int16_t find_extreme(Node head)
{
    Box b;
    if (!is_anno_head(head) || !screen_box(head, &b))
        return 1;
    int32_t v = 0;
    bool better = false;
    switch (how) {
    case TOP:
    // Centring needs the topmost annotation itself, so it shares the search for the top edge.
    case MIDDLE: v = std::max(b.y1, b.y2), better = v > extreme; break;
    case BOTTOM: v = std::min(b.y1, b.y2), better = v < extreme; break;
    case LEFT: v = std::min(b.x1, b.x2), better = v < extreme; break;
    default: v = std::max(b.x1, b.x2), better = v > extreme; break;
    }
    if (better) {
        extreme = v;
        extreme_anno = head;
    }
    return 1;
}

// Skips the same nodes as the search, then works out one shift for the whole annotation. With the
// extreme top at 500 and this top at 420, dy is 80; the extreme annotation gets 0 and stays put.
int16_t move_to_extreme(Node head)
{
    Box b;
    if (!is_anno_head(head) || !screen_box(head, &b))
        return 1;
    int32_t dx = 0, dy = 0;
    switch (how) {
    case TOP: dy = extreme - std::max(b.y1, b.y2); break;
    case BOTTOM: dy = extreme - std::min(b.y1, b.y2); break;
    case LEFT: dx = extreme - std::min(b.x1, b.x2); break;
    case RIGHT: dx = extreme - std::max(b.x1, b.x2); break;
    default: {
        Box top;
        // The topmost annotation gets dx 0 here, so its centre holds still during the walk. If it
        // spans 100 to 200 and this one 40 to 80, dx is 150 - 60 = 90.
        if (extreme_anno && screen_box(extreme_anno, &top))
            dx = (top.x1 + top.x2) / 2 - (b.x1 + b.x2) / 2;
        break;
    }
    }
    const bool text = kind(head) == TPARAM;
    // Only the sideways shift is dropped for a centred text, and the message appears once per
    // command however many such texts are selected.
    if (dx && text && xjustified(head) == 1) {
        if (!centred_reported)
            report_error(2, "You have a text annotation with the Centered annotation control checked, so it cannot be "
                            "moved horizontally.");
        centred_reported = true;
        dx = 0;
    }
    // Leaves before the undo record, the redraw and the dirty mark when nothing would move.
    if (!dx && !dy)
        return 1;
    modifyvc_with_undo(head);
    // Its selection mark goes with it: taken off before the erasing (which
    // would leave half of it), put on again where it now stands.
    selection_mark_anno(head, 0);
    // The erase must come before the new points are stored, because anno_draw takes the position
    // from the PDATA.
    anno_draw(head, 1, 0);
    Node pd = next(head);
    set_xscrx1(pd, clamp16(b.x1 + dx));
    set_xscry1(pd, clamp16(b.y1 + dy));
    set_xscrx2(pd, clamp16(b.x2 + dx));
    set_xscry2(pd, clamp16(b.y2 + dy));
    // The head's own offsets take the same shift as the screen points, so the two stay in step.
    if (text) {
        set_xtextx(head, clamp16(int16_t(xtextx(head)) + dx));
        set_xtexty(head, clamp16(int16_t(xtexty(head)) + dy));
    } else {
        set_xstartx(head, clamp16(int16_t(xstartx(head)) + dx));
        set_xstarty(head, clamp16(int16_t(xstarty(head)) + dy));
    }
    anno_draw(head, 0, 0);
    selection_mark_anno(head, 1);
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 0, int16_t(raw_context(head)));
    return 1;
}

void align_annotations(int16_t choice)
{
    how = choice;
    const bool largest = how == TOP || how == MIDDLE || how == RIGHT;
    // Starts at the losing end, so that an ordinary page coordinate beats it.
    extreme = largest ? -30000 : 30000;
    extreme_anno = NIL;
    centred_reported = false;
    // The extremes are read from the formatted page; each move marks it for
    // formatting again, which the later moves do not wait for.
    format_pending_page();
    for_each_selected_redraw(find_extreme, 0, 0);
    for_each_selected_redraw(move_to_extreme, 1, 0);
}

} // namespace

void align_annotations_dialog()
{
    add_dialog_templates(align_dialogs);
    DialogPtr dialog = GetNewDialog(ALIGN_DIALOG, nullptr, nullptr);
    if (!dialog)
        return;
    const int16_t chosen =
        radio_choice_dialog(dialog, AL_OK, AL_CANCEL, TOP, RIGHT, TOP, "Unexpected item returned from align dialog");
    DisposeDialog(dialog);
    if (chosen)
        align_annotations(chosen);
}

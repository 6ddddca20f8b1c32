// Cut, Copy, Clear and Paste of annotations through the paste list. In the
// list a copy's screen points are relative to the reference point of the
// note it came from, so Paste puts it at the same place beside a new note.
#include "annotations/anno_copy.h"
#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "editing/field_assignment.h"
#include "editing/paste.h"
#include "model/changed_flags.h"
#include "model/dynamics.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"

namespace {

constexpr int16_t UNPLACED = -1000;

struct LabelRule {
    AnnoLabel label;
    int which; // the duplication flag the label sets; -1 none
    const char *refusal;
};
const LabelRule label_rules[] = {
    {LABEL_EVERY_PART, EVERY_PART, "All the selected annotations must be from one note for Duplicate In Every Part."},
    {LABEL_EACH_SYSTEM, EACH_SYSTEM,
     "All the selected annotations must be from one note for Duplicate At Each System."},
    {LABEL_EACH_PAGE, EACH_PAGE, "All the selected annotations must be from one note for Duplicate On Each Page."},
    {LABEL_PLAIN, -1, "All the selected annotations must be from one note for Cut Annotations or Copy Annotations."},
};

// The command under way, for the selection callbacks.
AnnoCommand command_item = ANNO_COPY;
const LabelRule *command_rule = nullptr;
Node common_note = NIL;
bool several_notes = false;

int16_t note_of_selected(Node head)
{
    Node note = anno_note(head);
    if (common_note && note != common_note)
        several_notes = true;
    common_note = note;
    return 1;
}

void shift_screen_points(Node pd, int32_t dx, int32_t dy)
{
    if (int16_t(xscrx1(pd)) == UNPLACED && int16_t(xscry1(pd)) == UNPLACED)
        return;
    set_xscrx1(pd, clamp16(int16_t(xscrx1(pd)) + dx));
    set_xscry1(pd, clamp16(int16_t(xscry1(pd)) + dy));
    set_xscrx2(pd, clamp16(int16_t(xscrx2(pd)) + dx));
    set_xscry2(pd, clamp16(int16_t(xscry2(pd)) + dy));
}

// Appends copies of head's group to the paste list, placed relative to the
// reference point of note.
void append_copies(Node head, Node note)
{
    Node last = anno_group_last(head);
    for (Node n = head;; n = next(n)) {
        Node c = copyOrlan(n);
        set_next(c, NIL);
        set_back(c, NIL);
        if (n == head) {
            if (kind(c) == TPARAM) {
                set_xeocord(c, 0);
                set_xeocvar(c, 0);
            } else if (xline_eocvar(c)) {
                set_xline_eocvar(c, 0);
                set_xline_ord(c, 0);
            }
        } else if (raw_kind(c) == PDATA) {
            int16_t rx = 0, ry = 0;
            if (note)
                anno_refloc(note, head, &rx, &ry);
            shift_screen_points(c, -rx, -ry);
            set_xanno_selected(c, 0);
        }
        paste_append(c);
        if (n == last)
            break;
    }
}

// Copies before clears: a clear leaves the page waiting for its format,
// and the copies are measured from their notes' staves on the page as it
// stood, so every one of the group is copied before any is cleared.
int16_t copy_step(Node head)
{
    if (!is_anno_head(head))
        return 1;
    if (command_rule->which >= 0) {
        // The source of a duplication is marked as made by that command, so
        // that its copies and it can be cleared and made again together.
        modifyvc_with_undo(head);
        for (int which : {EACH_SYSTEM, EACH_PAGE, EVERY_PART})
            set_dup_flag(head, which, which == command_rule->which);
    }
    if (command_item != ANNO_CLEAR)
        append_copies(head, anno_note(head));
    return 1;
}

int16_t clear_step(Node head)
{
    if (is_anno_head(head))
        clear_annotation(head, anno_note(head));
    return 1;
}

} // namespace

int16_t anno_cut_copy(AnnoCommand item, AnnoLabel label, Node only)
{
    if (item != ANNO_CUT && item != ANNO_COPY && item != ANNO_CLEAR) {
        report_error(4, "bad menu_item on anno_cut_copy in annotate.c");
        return 0;
    }
    const LabelRule *rule = nullptr;
    for (const LabelRule &r : label_rules)
        if (r.label == label)
            rule = &r;
    if (!rule) {
        report_error(4, "bad set_label on anno_cut_copy in annotate.c");
        return 0;
    }
    if (only && item != ANNO_COPY) {
        report_error(4, "Bad value of only_this_anno in anno_cut_copy!");
        return 0;
    }
    if (item != ANNO_CLEAR && !only) {
        common_note = NIL;
        several_notes = false;
        for_each_selected_redraw(note_of_selected, 0, 0);
        if (several_notes) {
            report_error(2, "%s", rule->refusal);
            return 0;
        }
    }
    // The copies keep their places measured from their notes' staves on the
    // formatted page: a format cut short by this command is finished first.
    format_pending_page();
    if (item != ANNO_CLEAR || paste_type != ANNO_PASTE)
        clear_music_clipboard(0);
    if (item != ANNO_CLEAR)
        paste_type = ANNO_PASTE;
    command_item = item;
    command_rule = rule;
    auto each = [only](SelectionCallback step) {
        if (only)
            step(only);
        else
            for_each_selected_redraw(step, 0, 0);
    };
    each(copy_step);
    if (item != ANNO_COPY)
        each(clear_step);
    // Copies in the list are never duplicates themselves: only what is
    // pasted from it by a Duplicate command gets marked there.
    if (item != ANNO_CLEAR && rule->which < 0)
        for (int which : {EACH_SYSTEM, EACH_PAGE, EVERY_PART})
            set_list_dup_flag(paste_list, which, false);
    if (item != ANNO_COPY) {
        change_MODE(MODE);
        if (MODE == TEXT_MODE && !current_anno)
            text_start(2);
    }
    return 1;
}

int16_t paste_annotations(Node note)
{
    if (!is_placed_note(note))
        return 0;
    if (paste_type != ANNO_PASTE) {
        report_error(4, "Paste type confusion for annotations.");
        return 0;
    }
    Node place = back(note);
    Node last = insert_paste_copy(place, true);
    if (last == place)
        return 0;
    bool dynamic = false;
    for (Node n = next(place);; n = next(n)) {
        if (is_anno_head(n)) {
            int16_t rx = 0, ry = 0;
            anno_refloc(note, n, &rx, &ry);
            if (Node pd = next(n); pd && raw_kind(pd) == PDATA)
                shift_screen_points(pd, rx, ry);
            anno_draw(n, 0, 0);
            int16_t trailing = 0;
            dynamic = dynamic || (kind(n) == TPARAM && dynamic_index_of_text(note, n, &trailing) != NOT_A_DYNAMIC);
        }
        if (n == last)
            break;
    }
    if (dynamic)
        set_dynamic_volumes(note);
    return 1;
}

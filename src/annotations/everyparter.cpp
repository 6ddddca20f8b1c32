// Duplicate In Every Part: copies of an annotation at the same time in
// every voice, shown in every part's view (context -1) while the score
// shows the source; and their removal from the Clear submenu.
#include "annotations/anno_copy.h"
#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "model/changed_flags.h"
#include "model/lists.h"
#include "model/navigation.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"

namespace {

constexpr int8_t SCORE = 1, ALL_BUT_SCORE = -1;

// The first node of the run of annotations and chord notes of note's
// chord: after the previous note or the system start.
Node chord_run_start(Node note)
{
    Node n = note;
    while (back(n) && raw_kind(back(n)) != NOTE && raw_kind(back(n)) != ENDSYST)
        n = back(n);
    return n;
}

Node chord_end(Node note)
{
    Node end = note;
    for (Node n = note; n && kind(n) != ENDSYST; n = next(n)) {
        if (kind(n) != NOTE)
            continue;
        end = n;
        if (xendvcd(n))
            break;
    }
    return end;
}

// The copies read as nothing in the score, where this runs: they go by
// their raw kinds, their screen data without undo as always.
void delete_part_copy(Node head)
{
    while (back(head) && raw_kind(back(head)) == PVIEW)
        removevc(back(head));
    if (Node pd = next(head); pd && raw_kind(pd) == PDATA)
        removevc(pd);
    removevc_list_with_undo(head, anno_group_last(head));
}

void remove_every_part_copies(Node note)
{
    Node end = chord_end(note);
    for (Node n = chord_run_start(note); n && n != next(end);) {
        if (is_raw_anno_head(n) && dup_flag(n, EVERY_PART) && raw_context(n) == ALL_BUT_SCORE) {
            Node prev = before_group(n);
            delete_part_copy(n);
            n = next(prev);
        } else {
            n = next(n);
        }
    }
}

void set_list_context(int8_t context)
{
    for (Node n = paste_list; n; n = next(n))
        set_xcontext(n, context);
}

} // namespace

void everyparter(Node note, Node list)
{
    if (current_context != SCORE) {
        report_error(4, "Bad call to everyparter; not in Score!");
        return;
    }
    if (!note)
        return;
    nodes_at_system(system_number(note, 0), 0);
    nodes_at_time(find_time_in_system(note), 0, 0);
    Node at[MAX_VOICES];
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
        at[v] = voice_inactive(v) ? NIL : time_nodes[v];
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node vn = at[v];
        if (!vn || kind(vn) != NOTE)
            continue;
        if (list)
            copyvc_list_with_undo(list, NIL, back(vn));
        else
            remove_every_part_copies(vn);
    }
    if (MODE != MUSIC_MODE)
        anno_update_palette();
}

int16_t duplicate_in_every_part(Node anno)
{
    // Refused before anything changes: the source would otherwise be
    // marked as duplicated with no copy made.
    if (current_context != SCORE) {
        report_error(4, "Bad call to everyparter; not in Score!");
        return 0;
    }
    Node note = anno_note(anno);
    if (!is_anno_head(anno) || !note || !anno_cut_copy(ANNO_COPY, LABEL_EVERY_PART, anno))
        return 0;
    strip_paste_screen_data();
    set_list_context(ALL_BUT_SCORE);
    everyparter(note, paste_list);
    set_list_context(SCORE);
    set_list_dup_flag(paste_list, EVERY_PART, false);
    return 1;
}

int16_t anno_part_label_clear(Node node)
{
    if (current_context != SCORE) {
        report_error(4, "Not editing Score for anno_part_label_clear!");
        return 0;
    }
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 0, 0);
    Node note = node && is_note(node) ? node : anno_note(node);
    if (!note || !is_placed_note(note))
        return 0;
    everyparter(note, NIL);
    for (Node n = back(note); n && kind(n) != NOTE && kind(n) != ENDSYST; n = back(n)) {
        if (is_anno_head(n) && dup_flag(n, EVERY_PART)) {
            modifyvc_with_undo(n);
            set_dup_flag(n, EVERY_PART, false);
        }
    }
    return 1;
}

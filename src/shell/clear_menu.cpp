// The Clear submenu of the Edit menu: notes, text, annotations, the
// duplicates of annotations, drag adjustments and notes that print nowhere.
#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "engine/screen_map.h"
#include "engine/systems.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/part_names.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"

#include <cstdio>

namespace {

// Removes duplicates over the note selection in music mode (then shows the
// page), or over the annotation selection in an annotation mode.
void clear_duplicates(SelectionCallback clear, bool all_contexts)
{
    set_cursor(WATCH_CURSOR);
    if (MODE == MUSIC_MODE) {
        for_each_selected(clear);
        offscreen_to_window();
    } else {
        for_each_selected_redraw(clear, 1, 0);
    }
    anno_update_palette();
    if (voice_count > 0)
        mark_piece_changed(all_contexts);
}

// A chord's sideways drags: its moves, its zones and its rest's offsets.
int16_t remove_chord_drags(Node note)
{
    remove_cmoves(note);
    remove_zones(note);
    return remove_rmoves(note);
}

void clear_invisible_notes()
{
    int16_t voice = 0;
    int32_t bar = find_invisible_notes(&voice);
    if (bar < 0) {
        report_error(2, "All the notes in this piece are visible in at least one notation context.");
        return;
    }
    char question[600];
    std::snprintf(question, sizeof question,
                  "This piece contains notes that will not be visible because they are on a voice with 'Stop "
                  "Voice' or 'Don't Print' selected in the Parts and Voices menu option.  The first occurrence "
                  "of this on '%s' may be around bar %d.  Do you want all such notes removed from the piece "
                  "now?  (If you choose No, you can hear these notes using the Hear... menu option, and you can "
                  "see them if you click 'Start Voice' in the Parts and Voices menu option at the proper place in "
                  "the piece.)",
                  voice_label(voice), int(bar));
    if (!yesno_alert(question, 0))
        return;
    find_invisible_notes(nullptr);
    // The notes that went printed nowhere, so only other views of the file
    // lay out anew.
    reformat_other_contexts = 1;
}

} // namespace

void do_clear_menu(int16_t item)
{
    switch (item) {
    case clear_item::NOTE:
        // The deletion is one step of Undo, apart from the command before.
        start_undo_group(0);
        delete_notes(0);
        break;
    case clear_item::TEXT: text_edit_command(edit_item::CLEAR); break;
    case clear_item::ANNOTATION: anno_cut_copy(ANNO_CLEAR, LABEL_PLAIN, NIL); break;
    case clear_item::AT_EACH_SYSTEM: clear_duplicates(clear_duplicates_at_each_system, false); break;
    case clear_item::ON_EACH_PAGE: clear_duplicates(clear_duplicates_on_each_page, false); break;
    case clear_item::IN_EVERY_CONTEXT: clear_duplicates(anno_part_label_clear, true); break;
    case clear_item::STAFF_DRAG: for_each_selected(remove_smoves); break;
    case clear_item::CHORD_DRAG: for_each_selected(remove_chord_drags); break;
    case clear_item::ACCIDENTAL_DRAG: for_each_selected(remove_amoves); break;
    case clear_item::INVISIBLE_NOTES: clear_invisible_notes(); break;
    default: report_error(4, "Item %hd in Clear submenu unrecognized!", item);
    }
}

// The Note menu: moving between notes, accidentals, transposition, colour,
// tablature and the marks of single notes and rests.
#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/internal_fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "shell/color_dialog.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/note_menu_support.h"
#include "shell/playback_settings.h"

namespace {

// Respelling needs both a true result from the dialog and a selected group. The dialog is tested
// first, so it opens even when no group is selected.
void default_accidentals()
{
    if (default_accidentals_dialog() && group_selected)
        for_each_selected(respell_default);
}

// The special-accidental template comes and goes with the item; the palette
// is taller while it exists, to show the accidentals chosen.
void special_accidentals()
{
    if (template_spacc) {
        destroyOrlan(template_spacc);
        template_spacc = NIL;
    } else {
        template_spacc = newOrlan(SPACC, 0);
    }
    // This comes after both branches because the palette's height depends on whether
    // template_spacc exists, which has only now been settled.
    size_palette_window();
}

void dont_combine_rest(int16_t item)
{
    // The step below is handed no value, so the new one goes into the template before the walk
    // starts. A checked item gives 0, an unchecked one 1.
    set_xseparate(template_note, item_checked(NOTE_MENU, item) ? 0 : 1);
    for_each_selected(set_dont_combine_rest);
}

void internal_fields_command()
{
    // The piece is marked as changed only when the dialog reports a change, but the selected note
    // is shown again either way.
    if (internal_fields())
        mark_piece_changed(true);
    show_selected_note();
}

} // namespace

void do_note_menu(int16_t item)
{
    // Previous and Next pass false, so moving between notes does not stop playback. The prologue
    // runs ahead of the switch, so music mode and a new undo group are in place before a case
    // acts.
    note_command_prologue(item != note_item::PREVIOUS && item != note_item::NEXT);
    switch (item) {
    case note_item::PREVIOUS:
        previous_note();
        show_selected_note();
        break;
    case note_item::NEXT:
        next_note();
        show_selected_note();
        break;
    case note_item::SHOW_ACCIDENTAL: toggle_note_field(NOTE_MENU, item, "xaccplot"); break;
    case note_item::DEFAULT_ACCIDENTALS: default_accidentals(); break;
    case note_item::SPECIAL_ACCIDENTALS: special_accidentals(); break;
    case note_item::TRANSPOSE: transpose_selection(); break;
    case note_item::NOTEHEAD_COLOR: color_dialog(1); break;
    case note_item::TABLATURE_THUMB: toggle_note_field(NOTE_MENU, item, "xthumb"); break;
    case note_item::HIDE_TUPLET: toggle_note_field(NOTE_MENU, item, "xhidet"); break;
    case note_item::HIDE_REST: toggle_note_field(NOTE_MENU, item, "xhider"); break;
    case note_item::DONT_COMBINE_REST: dont_combine_rest(item); break;
    case note_item::CHORD_DRAG: chord_drag_dialog(); break;
    case note_item::INTERNAL_FIELDS: internal_fields_command(); break;
    default: report_error(4, "Item %hd in Note menu unrecognized!", item);
    }
}

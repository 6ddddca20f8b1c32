// The Edit menu and its Duplicate Annotations submenu: undo, the music,
// annotation, text and rectangle clipboards, the dialogs the menu opens and
// its two switches.
#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/alerts.h"
#include "model/cursors.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "shell/control_keys_dialog.h"
#include "shell/menu_commands.h"
#include "shell/symbol_dialogs.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/shell_services.h"

namespace {

// What paste_type says the clipboard holds.
constexpr int16_t PASTE_ANNOTATIONS = 1, PASTE_MUSIC = 2;

bool annotation_mode() { return MODE != MUSIC_MODE; }

void cut_or_copy(int16_t item)
{
    const AnnoCommand command = item == edit_item::CUT ? ANNO_CUT : ANNO_COPY;
    if (annotation_mode() && group_selected) {
        anno_cut_copy(command, LABEL_PLAIN, NIL);
    } else if (marked_rect.right != 0) {
        if (item == edit_item::CUT)
            report_error(4, "Illegal operation on a rectangle (menu)");
        copy_to_clipboard();
    } else if (MODE == TEXT_MODE && !current_anno) {
        text_edit_command(item);
    } else if (!current_anno) {
        // Cut of music copies as Copy does; Clear > Note deletes.
        copy_music(menu_alternate_text);
    } else {
        anno_cut_copy(command, LABEL_PLAIN, NIL);
    }
}

void paste()
{
    // A text with characters in it takes Paste as its own; the empty text
    // text mode opens at a note is no text yet and gives way to the
    // annotations on the clipboard (the item then reads "Paste
    // Annotation"), finished first and opened again after.
    const bool typing = MODE == TEXT_MODE && text_edit_active();
    if (paste_type == PASTE_ANNOTATIONS && !typing) {
        if (MODE == TEXT_MODE)
            text_finish();
        for_each_selected(paste_annotations);
        if (voice_count > 0)
            mark_piece_changed(true);
        if (MODE == TEXT_MODE && !current_anno)
            text_start(2);
    } else if (MODE == TEXT_MODE) {
        text_edit_command(edit_item::PASTE);
    } else if (paste_type != PASTE_MUSIC) {
        report_error(4, "Paste confusion in menu.");
    } else {
        paste_music();
    }
}

void toggle_any_alt_click()
{
    allow_any_alt_click = !allow_any_alt_click;
    // The line template's shape goes back to a plain line, so that an
    // Alt-click picks up lines of every shape.
    if (allow_any_alt_click && template_line_anno)
        set_xmetaline(template_line_anno, 0);
}

} // namespace

void do_edit_menu(int16_t item, int16_t)
{
    stop_hearing(0);
    if (item == edit_item::UNDO || item == edit_item::REDO)
        change_MODE(MUSIC_MODE);
    start_undo_group(0);
    switch (item) {
    case edit_item::UNDO: undo_redo(1); break;
    case edit_item::REDO: undo_redo(0); break;
    case edit_item::CUT:
    case edit_item::COPY: cut_or_copy(item); break;
    case edit_item::PASTE: paste(); break;
    case edit_item::CLEAR:
    case edit_item::DUPLICATE: report_error(4, "Submenu error in the EDIT menu!"); break;
    case edit_item::COPY_MEASURES:
        change_MODE(MUSIC_MODE);
        copy_measures_dialog();
        break;
    case edit_item::ALIGN_ANNOTATIONS: align_annotations_dialog(); break;
    case edit_item::EXTEND_LINE: extend_line_to_here(); break;
    case edit_item::ANY_ALT_CLICK: toggle_any_alt_click(); break;
    case edit_item::DURATION_EDITS:
        // The value buttons turn usable or empty with the flag: the window
        // is drawn again at once.
        duration_edits = !duration_edits;
        size_palette_window();
        break;
    case edit_item::CONTROL_KEYS:
        change_MODE(MUSIC_MODE);
        control_keys_dialog();
        break;
    case edit_item::PIANO_WINDOW_KEYS:
        change_MODE(MUSIC_MODE);
        piano_window_keys_dialog();
        break;
    case edit_item::OPTIONS:
        change_MODE(MUSIC_MODE);
        if (options_dialog() && voice_count > 0)
            mark_piece_changed(true);
        break;
    default: report_error(4, "Item %hd in Edit menu unrecognized!", item);
    }
}

namespace {

// One Duplicate command: its questions, each asked when the flag of
// anno_menu_flags at `when` is set, and its per-annotation step.
struct Duplication {
    int16_t item;
    struct {
        int when;
        const char *question;
    } asks[3];
    int16_t (*apply)(Node anno);
    bool all_contexts;
};

const Duplication duplications[] = {
    {duplicate_item::AT_EACH_SYSTEM,
     {{3, "Your settings are unusual for Duplicate At Each System: Normally the Horizontal Lock and Vertical Lock "
          "are selected, and All Notation Contexts is not selected."},
      {8, "You are using Duplicate At Each System -- is that what you want?  Before you used Duplicate In Every "
          "Part with these annotations!"},
      {7, "You are using Duplicate At Each System -- is that what you want?  Before you used Duplicate On Each "
          "Page with these annotations!"}},
     duplicate_at_each_system, false},
    {duplicate_item::ON_EACH_PAGE,
     {{4, "Your annotation is unusual for Duplicate On Each Page: Normally the annotation is associated with the "
          "first note on the page, Horizontal Lock and Vertical Lock are selected, and All Notation Contexts is "
          "not selected."},
      {8, "You are using Duplicate On Each Page -- is that what you want?  Before you used Duplicate In Every Part "
          "with these annotations!"},
      {6, "You are using Duplicate On Each Page -- is that what you want?  Before you used Duplicate At Each "
          "System with these annotations!"}},
     duplicate_on_each_page, false},
    {duplicate_item::IN_EVERY_CONTEXT,
     {{5, "Your settings are unusual for Duplicate In Every Part: Normally Only In Score and Vertical Lock are "
          "selected."},
      {6, "You are using Duplicate In Every Part -- is that what you want?  Before you used Duplicate At Each "
          "System with these annotations!"},
      {7, "You are using Duplicate In Every Part -- is that what you want?  Before you used Duplicate On Each Page "
          "with these annotations!"}},
     duplicate_in_every_part, true},
};

} // namespace

void do_duplicate_menu(int16_t item)
{
    for (const Duplication &d : duplications) {
        if (d.item != item)
            continue;
        // Copies for every context are made from the score alone; the item
        // stays enabled elsewhere, so the user is told why nothing happens.
        if (d.all_contexts && current_context != 1) {
            report_error(2, "Duplicate In Every Context works in the score only.  Choose the score in the "
                            "Context menu, then duplicate the annotation there.");
            return;
        }
        int16_t flags[9] = {};
        anno_menu_flags(flags);
        for (const auto &ask : d.asks)
            if (flags[ask.when] && !really_alert(ask.question, 1))
                return;
        set_cursor(WATCH_CURSOR);
        for_each_selected_redraw(d.apply, 1, 0);
        if (voice_count > 0)
            mark_piece_changed(d.all_contexts);
        return;
    }
    report_error(4, "Item %hd in Duplicate submenu unrecognized!", item);
}

// The enabling rules of the File and Edit menus and of Edit's Clear and
// Duplicate submenus.
#include "shell/menu_enabling_rules.h"

#include "annotations/annotations_services.h"
#include "documents/header.h"
#include "documents/piece_lifecycle.h"
#include "editing/editing_services.h"
#include "model/changed_flags.h"
#include "model/undo.h"
#include "shell/event_loop.h"
#include "shell/startup.h"
#include "toolbox/scrap.h"

namespace {

bool undo_list_has_commands(int which)
{
    // A list always ends in the MARK opened for the next command; anything
    // before it is a command that can be replayed.
    return undo_list_head[which] && undo_list_head[which] != undo_list_tail[which];
}

// The music clipboard and the annotation clipboard share Cut, Copy, Paste
// and Clear; each rule enables the items it serves and names them.
void music_clipboard(MenuItems &e, const MenuInputs &in)
{
    if (in.B && in.M && (in.GN || in.N)) {
        e[edit_item::COPY] = e[edit_item::CLEAR] = true;
        set_text(EDIT_MENU, edit_item::COPY, "Copy Music");
    }
    if (in.B && paste_type == MUSIC_PASTE && in.M && !in.GN && !in.D && in.N && !in.L) {
        e[edit_item::PASTE] = true;
        set_text(EDIT_MENU, edit_item::PASTE, "Paste Music");
    }
}

void annotation_clipboard(MenuItems &e, MenuItems &clear, const MenuInputs &in)
{
    if (in.B && (in.A || in.GA)) {
        e[edit_item::CUT] = e[edit_item::COPY] = e[edit_item::CLEAR] = e[edit_item::DUPLICATE] =
            clear[clear_item::ANNOTATION] = true;
        set_text(EDIT_MENU, edit_item::CUT, "Cut Annotation");
        set_text(EDIT_MENU, edit_item::COPY, "Copy Annotation");
    }
    // An open text takes Paste as text (below).
    if (in.B && paste_type == ANNO_PASTE && (in.GN || in.N) && !(in.T && text_edit_active())) {
        e[edit_item::PASTE] = true;
        set_text(EDIT_MENU, edit_item::PASTE, "Paste Annotation");
    }
}

// The edited text of text mode: Cut, Copy and Clear need a selection in it,
// Paste text on the clipboard.
void text_clipboard(MenuItems &e, MenuItems &clear, const MenuInputs &in)
{
    if (!in.B || !in.T || in.A)
        return;
    if (text_has_selection())
        e[edit_item::CUT] = e[edit_item::COPY] = e[edit_item::CLEAR] = clear[clear_item::TEXT] = true;
    // Asked only in text mode: the clipboard may belong to another program.
    if (const ScrapStuff *scrap = InfoScrap(); scrap && scrap->scrapSize > 0)
        e[edit_item::PASTE] = true;
}

void clear_items(MenuItems &clear, const MenuInputs &in, const AnnoFlags &flags)
{
    clear[clear_item::NOTE] = in.B && in.M && (in.GN || (in.N && !in.D && !in.F && !in.L));
    key_permissions.delete_ = clear[clear_item::NOTE];
    const int16_t duplicates[] = {clear_item::AT_EACH_SYSTEM, clear_item::ON_EACH_PAGE, clear_item::IN_EVERY_CONTEXT};
    for (int i = 0; i < 3; ++i)
        clear[duplicates[i]] = !in.S && !in.E && flags.f[6 + i];

    // Adjustments: over a range, or at a note that has one to clear.
    const bool range_drags = in.M && in.GN && !in.F, point_drags = in.Q && in.N && !in.F;
    const Node ip = point_drags ? insertion_point : NIL;
    clear[clear_item::STAFF_DRAG] = in.B && (range_drags || (ip && (in.shift || staff_move_total(ip) != 0)));
    clear[clear_item::CHORD_DRAG] = in.B && (range_drags || (ip && has_chord_drag(ip)));
    clear[clear_item::ACCIDENTAL_DRAG] = in.B && (range_drags || (ip && has_accidental_drag(ip)));
    if (in.shift)
        set_text(CLEAR_MENU, clear_item::STAFF_DRAG, "All Staff Drags in Piece");
    clear[clear_item::INVISIBLE_NOTES] = in.Q;
}

} // namespace

void file_items(WantedItems &w, const MenuInputs &in)
{
    auto &f = w[FILE_MENU];
    const bool Q = in.Q, F = in.F;
    f[file_item::NEW] = f[file_item::OPEN] = f[file_item::IMPORT_NIFF] = (!in.S && in.E) || (Q && !F);
    if (in.shift)
        set_text(FILE_MENU, file_item::OPEN, "Open Any...");
    f[file_item::IMPORT_MIDI] = Q && in.I && !in.L;
    f[file_item::CLOSE] = in.S || (Q && !F);
    key_permissions.close_box = f[file_item::CLOSE];
    for (int16_t item : {file_item::SAVE, file_item::SAVE_AS, file_item::EXPORT_NIFF, file_item::EXPORT_MIDI})
        f[item] = Q && !F;
    if (in.shift) {
        set_text(FILE_MENU, file_item::SAVE, "Graphics Save");
        set_text(FILE_MENU, file_item::SAVE_AS, "Graphics Save As...");
    }
    f[file_item::REVERT] = Q && !F && document_spec.name[0] && !untitled() && OrlanDirty;
    f[file_item::LAYOUT] = Q;
    for (int16_t item : {file_item::PRINT_SETUP, file_item::PRINT, file_item::PRINT_MULTIPLE})
        f[item] = in.B && !F && !in.GN && !in.GA;
    if (braille_translator_present)
        f[file_item::LAUNCH] = Q && !F;
    f[file_about_item(braille_translator_present)] = !in.S && (in.E || in.V);
    f[file_exit_item(braille_translator_present)] = in.S || in.E || in.V;
}

void edit_items(WantedItems &w, const MenuInputs &in, const AnnoFlags &flags)
{
    auto &e = w[EDIT_MENU];
    auto &clear = w[CLEAR_MENU];
    // A system window (the console) edits its own text.
    if (in.S)
        e[edit_item::UNDO] = e[edit_item::CUT] = e[edit_item::COPY] = e[edit_item::PASTE] = e[edit_item::CLEAR] =
            clear[clear_item::TEXT] = true;
    e[edit_item::UNDO] = e[edit_item::UNDO] || (in.B && undo_list_has_commands(0));
    e[edit_item::REDO] = in.B && undo_list_has_commands(1);
    music_clipboard(e, in);
    annotation_clipboard(e, clear, in);
    text_clipboard(e, clear, in);
    if (in.B && in.D) {
        e[edit_item::COPY] = true;
        set_text(EDIT_MENU, edit_item::COPY, "Copy Rectangle");
    }
    e[edit_item::COPY_MEASURES] = in.Q && in.N;
    e[edit_item::ALIGN_ANNOTATIONS] = !in.S && in.V && in.GA;
    e[edit_item::EXTEND_LINE] = in.B && in.I;
    e[edit_item::ANY_ALT_CLICK] = e[edit_item::DURATION_EDITS] = in.B;
    e[edit_item::CONTROL_KEYS] = e[edit_item::PIANO_WINDOW_KEYS] = !in.S && (in.E || in.V);
    e[edit_item::OPTIONS] = in.Q;
    clear_items(clear, in, flags);
    // Clear Invisible Notes and the adjustments need no selection: the
    // submenu opens whenever one of its items can be chosen.
    for (bool on : clear)
        e[edit_item::CLEAR] = e[edit_item::CLEAR] || on;

    auto &d = w[DUPLICATE_MENU];
    for (int16_t item = duplicate_item::AT_EACH_SYSTEM; item <= duplicate_item::IN_EVERY_CONTEXT; ++item)
        d[item] = !in.S && (!in.E || in.GA) && flags.f[item - 1];
}

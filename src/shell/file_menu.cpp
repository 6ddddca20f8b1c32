// The File menu: new, opened and imported pieces, closing, saving,
// exports, Revert, layout and printing, About and Exit.
#include "shell/menu_dispatch.h"

#include "documents/piece_lifecycle.h"
#include "engine/print_piece.h"
#include "interchange/interchange_services.h"
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "shell/braille_translator.h"
#include "shell/event_loop.h"
#include "shell/menu_commands.h"
#include "shell/symbol_dialogs.h"
#include "shell/menu_bar.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "shell/views.h"
#include "toolbox/events.h"
#include "toolbox/files.h"
#include "toolbox/windows.h"

#include <cstring>
#include <string>

namespace {

// Before New and Open: the current window is closed (with its own save
// question), kept open behind the new one, or the command is cancelled.
bool ask_to_close_current()
{
    if (current_view_index < 0)
        return true;
    std::string question = std::string("Close '") + document_spec.name + "' window?";
    switch (yesnocan_alert(question.c_str())) {
    case YES_ANSWER: return close_view(1) != 0;
    case NO_ANSWER: return deactivate_view() != 0;
    default: return false;
    }
}

void new_piece()
{
    if (!ask_to_close_current())
        return;
    name_untitled_piece();
    if (!open_view(1))
        activate_view(most_recent_view());
}

void open_document()
{
    if (!ask_to_close_current())
        return;
    if (!get_open_file(DOCUMENT_FILE) || !open_view(0))
        activate_view(most_recent_view());
}

// A new piece that the NIFF import fills from the file chosen.
void import_niff_file()
{
    if (!ask_to_close_current())
        return;
    if (!get_open_file(NIFF_FILE)) {
        activate_view(most_recent_view());
        return;
    }
    name_untitled_piece();
    if (!open_view(2))
        activate_view(most_recent_view());
}

// Reverting reads the disk copy into a window of its own before the
// changed one goes: a file that was deleted or damaged since the last save
// then costs nothing, where closing first would lose both copies.
void revert()
{
    // A piece that was never saved has no disk copy.
    if (current_view_index < 0 || untitled())
        return;
    if (find_view_of_same_file()) {
        report_error(2, "You must close (without saving) the other windows on this piece before you can Revert!");
        return;
    }
    std::string warning = std::string("Reverting to the disk copy will throw away all changes made to '") +
                          document_spec.name + "' since the last Save.";
    if (!really_alert(warning.c_str(), 1))
        return;
    set_cursor(WATCH_CURSOR);
    const int16_t changed = current_view_index;
    const FSSpec file = document_spec;
    // The reader would take the changed window's voices for the disk copy
    // while that window still names the file.
    document_spec.vRefNum = -1;
    if (!deactivate_view()) {
        document_spec = file;
        return;
    }
    PieceState *changed_piece = view_array[changed].piece;
    document_spec = file;
    if (!open_view(0)) {
        changed_piece->document_spec = file;
        activate_view(changed);
        report_error(2, "'%s' could not be read, so this window keeps its changes.", file.name);
        return;
    }
    const int16_t reverted = current_view_index;
    activate_view(changed);
    OrlanDirty = 0;
    close_view(0);
    activate_view(reverted);
}

// Marks the piece changed in every notation context when the command
// changed something.
void changed_everywhere_if(int16_t changed)
{
    if (changed && voice_count > 0)
        mark_piece_changed(true);
}

void close_front_document()
{
    WindowPtr front = FrontWindow();
    if (!front || view_of_window(front) < 0)
        return;
    if (view_of_window(front) != current_view_index)
        activate_view(view_of_window(front));
    if (close_view(1))
        activate_view(most_recent_view());
}

// Every window is closed with its save question; a Cancel keeps the program
// running with the windows that are left.
void exit_program()
{
    while (count_views() > 0) {
        if (current_view_index < 0)
            activate_view(most_recent_view());
        if (current_view_index < 0)
            break;
        if (voice_count > 0 && PARTIALLY_FORMATTED && FrontWindow() == MusicWindow) {
            report_error(2, "You cannot Quit (or do many other operations) until the display is up to date.  "
                            "You can tell if the display is up to date by looking at the mouse cursor.");
            return;
        }
        set_cursor(WATCH_CURSOR);
        if (!close_view(1))
            return;
        activate_view(most_recent_view());
    }
    quit_application(1);
}

} // namespace

void do_file_menu(int16_t item)
{
    stop_hearing(0);
    // Print... of a marked rectangle prints that rectangle.
    if (!(item == file_item::PRINT && marked_rect.right != 0))
        change_MODE(MUSIC_MODE);
    start_undo_group(0);
    const int16_t about = file_about_item(braille_translator_present);
    const int16_t exit = file_exit_item(braille_translator_present);
    if (item == about || item == FRAME_ABOUT_ITEM) {
        about_vorn_alert();
        return;
    }
    if (item == exit || item == FRAME_EXIT_ITEM) {
        exit_program();
        return;
    }
    switch (item) {
    case file_item::NEW: new_piece(); break;
    case file_item::OPEN: open_document(); break;
    case file_item::CLOSE: close_front_document(); break;
    case file_item::SAVE: call_writevorn(0, menu_alternate_text); break;
    case file_item::SAVE_AS: call_writevorn(1, menu_alternate_text); break;
    case file_item::IMPORT_NIFF: import_niff_file(); break;
    case file_item::IMPORT_MIDI: changed_everywhere_if(import_midi_file()); break;
    case file_item::EXPORT_NIFF: export_niff(); break;
    case file_item::EXPORT_MIDI: export_midi_file(); break;
    case file_item::REVERT: revert(); break;
    case file_item::LAYOUT: changed_everywhere_if(layout_dialog()); break;
    case file_item::PRINT_SETUP: page_setup(nullptr); break;
    case file_item::PRINT: print_piece(0); break;
    case file_item::PRINT_MULTIPLE: print_piece(1); break;
    case file_item::LAUNCH:
        if (braille_translator_present) {
            launch_translator_command();
            break;
        }
        [[fallthrough]];
    default: report_error(4, "Item %hd in File menu unrecognized!", item);
    }
}

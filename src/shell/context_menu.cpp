// The Context menu: moving between notation contexts and the Part
// Extraction dialog.
#include "documents/header.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/page_queries.h"
#include "engine/screen_map.h"
#include "midi/midi_services.h"
#include "model/derived_cleanup.h"
#include "model/undo.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/notation_contexts.h"

namespace {

// The bar the command keeps in view: the insertion point's, else that of
// the note nearest to the last click, else 1.
int16_t bar_of_reference()
{
    Node note = insertion_point ? insertion_point : find_nearest_visnote(last_click_h, last_click_v, 1, 1);
    return note ? bar_number_at(note) : int16_t(1);
}

// The context an item chooses; the current one when it leads nowhere.
int16_t chosen_context(int16_t item)
{
    if (item == context_item::NEXT)
        return current_context < context_count ? int16_t(current_context + 1) : current_context;
    if (item == context_item::PREVIOUS)
        return current_context > 1 ? int16_t(current_context - 1) : current_context;
    int16_t k = int16_t(item - context_item::FIRST_CONTEXT + 1);
    return k >= 1 && k <= context_count ? k : current_context;
}

void change_context(int16_t item, int16_t bar)
{
    if (!save_reminder("Do you want to save your file now, before you change Notation Contexts?"))
        return;
    if (flashing_node)
        stop_flashing(flashing_node);
    insertion_point = NIL;
    note_entry_mode = 0;
    set_selected_voice(NO_VOICE);
    remove_ntdata(REMOVE_NOTE_LAYOUT);
    const int16_t width = option_word(current_context, OPT_PAGE_WIDTH);
    const int16_t height = option_word(current_context, OPT_PAGE_HEIGHT);
    select_notation_context(chosen_context(item), bar);
    const int16_t new_width = option_word(current_context, OPT_PAGE_WIDTH);
    const int16_t new_height = option_word(current_context, OPT_PAGE_HEIGHT);
    const int16_t new_scale = option_word(current_context, OPT_DISPLAY_SCALE);
    // The scale is compared with the one the window shows.
    if (new_width != width || new_height != height || new_scale != screen_scale)
        offscreen_changesize(new_scale, new_width, new_height);
    first_format();
    goto_measure(bar);
}

} // namespace

void do_context_menu(int16_t item)
{
    stop_hearing(0);
    change_MODE(MUSIC_MODE);
    start_undo_group(0);
    if (voice_count <= 0)
        return;
    const int16_t bar = bar_of_reference();
    if (item == context_item::PART_EXTRACTION) {
        if (!save_reminder("Do you want to save your file now, before you use the Part Extraction... menu option?"))
            return;
        notation_contexts_dialog(bar);
        forget_undo(1);
        return;
    }
    if (item == context_item::PREVIOUS || item == context_item::NEXT || item >= context_item::FIRST_CONTEXT)
        change_context(item, bar);
}

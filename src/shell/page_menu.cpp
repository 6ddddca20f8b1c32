// The Page menu: moving between pages and to a bar, page and system breaks,
// the Systems... command and the measure commands.
#include "editing/editing_services.h"
#include "engine/page_queries.h"
#include "engine/systems.h"
#include "interchange/interchange_services.h"
#include "midi/midi_services.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/navigation.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"
#include "shell/event_loop.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/shell_services.h"

#include <algorithm>

namespace {

constexpr int16_t START_OF_PAGE = -1;

// The insertion point, else the note nearest to the last click.
Node note_of_reference()
{
    return insertion_point ? insertion_point : find_nearest_visnote(last_click_h, last_click_v, 1, 1);
}

// Shows page (formatted anew) and puts the insertion point at bar, or at
// the page's start. An unchanged page is left alone unless a bar is asked
// for, which still moves the insertion point, with no save question.
void change_page(int16_t page, int16_t bar = START_OF_PAGE)
{
    if (page == current_page && bar == START_OF_PAGE)
        return;
    if (page != current_page && !save_reminder("Do you want to save your file now, before you change pages?"))
        return;
    // The histories point into the layout of the page being left.
    forget_undo(1);
    change_MODE(MUSIC_MODE);
    current_page = page;
    if (insertion_point && flashing_node)
        stop_flashing(flashing_node);
    insertion_point = NIL;
    note_entry_mode = 0;
    if (!is_hearing())
        erase_music_window();
    display_win_title(1, " (working)");
    reformat_page(current_page, 0);
    display_win_title(1, nullptr);
    goto_measure(bar);
}

void go_to_page()
{
    int32_t page = current_page;
    if (number_dialog("Go to page number:", current_page, 1, page_count, &page) == NUMBER_OK)
        change_page(int16_t(page));
}

void go_to_bar()
{
    Node note = note_of_reference();
    const int16_t voice = note ? int16_t(xvoice(note)) : int16_t(0);
    Node last = voice < MAX_VOICES ? piece_start[voice] : NIL;
    for (Node n = last; n; n = next(n))
        last = n;
    // A voice without bar lines still has bar 1 to go to.
    const int32_t largest = std::max<int32_t>(1, last ? bar_number_at(last) - 1 : 1);
    const int32_t initial = std::clamp<int32_t>(note ? bar_number_at(note) : 1, 1, largest);
    int32_t bar = initial;
    if (number_dialog("Go to bar number:", initial, 1, largest, &bar) != NUMBER_OK)
        return;
    change_page(page_of_bar(int16_t(bar)), int16_t(bar));
}

// After a page break changed: the insertion point goes and the histories
// are freed (they point into the old pages' layout).
void after_page_break()
{
    insertion_point = NIL;
    display_win_title(1, nullptr);
    forget_undo(1);
}

void split_page_at_insertion_point()
{
    if (!insertion_point)
        return;
    const int16_t system = system_number(insertion_point, 1);
    if (system == 0)
        return;
    split_page(system);
    after_page_break();
}

void add_to_next_page_command()
{
    if (current_page >= page_count || !insertion_point)
        return;
    const int16_t system = system_number(insertion_point, 1);
    add_to_next_page(0);
    if (system != 0)
        split_page(system);
    after_page_break();
}

int16_t split_system_step(Node note)
{
    split_system_at_note(note);
    return 1;
}
int16_t add_to_next_system_step(Node note)
{
    add_to_next_system(note);
    return 1;
}
int16_t correct_measure_step(Node note)
{
    scan_correct(note);
    return 1;
}

void systems_command()
{
    if (!insertion_point)
        return;
    if (!save_reminder("Do you want to save your file now, before you use the Systems... menu option?", true))
        return;
    const int16_t voice = selected_voice >= 0 && selected_voice < MAX_VOICES ? selected_voice
                                                                              : int16_t(xvoice(insertion_point));
    systems(page_start[voice], 0);
    forget_undo(1);
}

// Insert and Delete Measures: the histories go when the page count changed.
void measures_command(bool insert)
{
    if (!insertion_point)
        return;
    const int16_t pages = page_count;
    if (insert) {
        char part_name[17] = {};
        insert_measures(findprev_until(TIMESIG, insertion_point, 0, 0), 0, part_name);
    } else {
        do_delete_measures();
    }
    if (page_count != pages)
        forget_undo(1);
    display_win_title(1, nullptr);
    if (insert || page_count == pages)
        select_nearest_note(last_click_h, last_click_v, 1, 1);
}

} // namespace

void do_page_menu(int16_t item)
{
    if (item != page_item::PREVIOUS && item != page_item::NEXT)
        stop_hearing(0);
    if (MODE != MUSIC_MODE)
        change_MODE(MUSIC_MODE);
    start_undo_group(0);
    if (voice_count <= 0 && item >= 1 && item <= page_item::CORRECT_MEASURE)
        return;
    switch (item) {
    case page_item::PREVIOUS:
        if (current_page > 1)
            change_page(int16_t(current_page - 1));
        break;
    case page_item::NEXT:
        if (current_page < page_count)
            change_page(int16_t(current_page + 1));
        break;
    case page_item::GO_TO_PAGE: go_to_page(); break;
    case page_item::GO_TO_BAR: go_to_bar(); break;
    case page_item::SPLIT_PAGE: split_page_at_insertion_point(); break;
    case page_item::ADD_TO_NEXT_PAGE: add_to_next_page_command(); break;
    case page_item::SPLIT_SYSTEM: for_each_selected(split_system_step); break;
    case page_item::ADD_TO_NEXT_SYSTEM: for_each_selected(add_to_next_system_step); break;
    case page_item::SYSTEMS: systems_command(); break;
    case page_item::INSERT_MEASURES: measures_command(true); break;
    case page_item::DELETE_MEASURES: measures_command(false); break;
    case page_item::CORRECT_MEASURE: for_each_selected(correct_measure_step); break;
    default: report_error(4, "Item %hd in Page menu unrecognized!", item);
    }
}

/*
 * Readies the program for a command on the selected notes, and turns a menu item's check mark into
 * the opposite field value for the selection, so the marks must be current when a toggle runs.
 */
#include "shell/note_menu_support.h"

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/fields.h"
#include "model/undo.h"
#include "shell/menu_bar.h"
#include "toolbox/menus.h"

void note_command_prologue(bool stop_playback)
{
    if (stop_playback)
        stop_hearing(0);
    if (MODE != MUSIC_MODE)
        change_MODE(MUSIC_MODE);
    start_undo_group(0);
}

bool item_checked(int16_t menu, int16_t item)
{
    // A menu number out of range, or a menu without a handle, counts as unchecked, so a toggle
    // then assigns 1.
    if (menu < 1 || menu > MENU_COUNT || !menu_handles[menu])
        return false;
    int16_t mark = 0;
    GetItemMark(menu_handles[menu], item, &mark);
    return mark != 0;
}

// Every field these menus set shows on the page: the page is formatted
// again.
void assign_note_field(const char *field, int16_t value)
{
    assign_field_to_selection(field_name_entry(field), value, 1, 0);
}

int16_t toggle_note_field(int16_t menu, int16_t item, const char *field)
{
    const int16_t value = item_checked(menu, item) ? 0 : 1;
    assign_note_field(field, value);
    return value;
}

// The placement choices every symbol dialog offers: this staff or every
// staff, before the current note or at the end of its system, and Delete.
#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/view_state.h"
#include "shell/symbol_dialog_support.h"
#include "shell/symbol_dialogs.h"

void setup_where_radios(DialogPtr dialog, int16_t all_staves_default, int16_t *scope, int16_t *place,
                        int16_t delete_for_before, int16_t no_end_of_system)
{
    // With a single voice there is nothing to choose between, so both staff buttons are disabled
    // and the scope is forced to 0, whatever default the caller asked for.
    if (voice_count <= 1) {
        enable_item(dialog, WHERE_CURRENT_STAFF, false);
        enable_item(dialog, WHERE_ALL_STAVES, false);
        *scope = 0;
    } else {
        *scope = all_staves_default ? 1 : 0;
    }
    choose_radio(dialog, WHERE_CURRENT_STAFF, WHERE_ALL_STAVES, *scope ? WHERE_ALL_STAVES : WHERE_CURRENT_STAFF);
    *place = 1;
    choose_radio(dialog, WHERE_BEFORE_NOTE, WHERE_END_OF_SYSTEM, WHERE_BEFORE_NOTE);
    if (no_end_of_system)
        enable_item(dialog, WHERE_END_OF_SYSTEM, false);
    // The dialog opens on "before note", so that placement's flag decides whether Delete starts
    // enabled.
    enable_item(dialog, WHERE_DELETE, delete_for_before != 0);
}

// Returns the item it handled, or 0 for one that is left to the caller. After Cancel or Delete the
// dialog is already gone and must not be used again; after OK it is still open, so the caller can
// read its fields and must dispose of it.
int16_t where_radios_hit(DialogPtr dialog, int16_t item, int16_t *scope, int16_t *place, int16_t delete_for_before,
                         int16_t delete_for_end)
{
    switch (item) {
    case WHERE_OK:
        return item;
    case WHERE_CANCEL:
    case WHERE_DELETE:
        DisposeDialog(dialog);
        restore_cursor();
        return item;
    case WHERE_CURRENT_STAFF:
    case WHERE_ALL_STAVES:
        *scope = item == WHERE_ALL_STAVES ? 1 : 0;
        choose_radio(dialog, WHERE_CURRENT_STAFF, WHERE_ALL_STAVES, item);
        return item;
    case WHERE_BEFORE_NOTE:
    case WHERE_END_OF_SYSTEM:
        *place = item == WHERE_BEFORE_NOTE ? 1 : 0;
        choose_radio(dialog, WHERE_BEFORE_NOTE, WHERE_END_OF_SYSTEM, item);
        // Delete follows the placement: with delete_for_before 0 and delete_for_end 1, choosing
        // the end of the system enables it and going back disables it.
        enable_item(dialog, WHERE_DELETE, (*place ? delete_for_before : delete_for_end) != 0);
        return item;
    default:
        return 0;
    }
}

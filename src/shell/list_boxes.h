#pragma once
// The list boxes several dialogs embed, filled from the piece by type, and
// the small dialogs that offer a list to choose from.
#include <cstddef>
#include <cstdint>

#include "model/node.h"
#include "toolbox/dialogs.h"
#include "toolbox/lists.h"

enum ListBoxType : int16_t {
    LIST_ALL_PARTS = 1,
    LIST_NOTATION_CONTEXTS = 2,
    LIST_PARTS_IN_CONTEXT = 3, // parts whose first voice has a staff in the current context
    LIST_PARAM_HEADINGS = 4,   // the Parameters dialog's headings
    LIST_PARAMS = 5,           // the parameters under one heading
    LIST_STAFF_ROWS = 6,       // the staff rows of the Parts and Voices dialog
};
constexpr int16_t LIST_CELL_HEIGHT = 14;
constexpr int LIST_FONT_SIZE = 12;

// The list of the dialog item last given to GetDItem, whose rectangle rect
// is. With flags nonzero several rows may be chosen. current_row is the row
// chosen first in the lists of types 4 to 6 (a heading, a parameter under
// the heading, a staff row); heading is the heading row whose parameters
// type 5 lists; staff_rows the first VOICES record of the rows type 6
// lists. Null for an unknown type.
ListHandle list_create(int16_t type, const Rect *rect, int16_t flags, int16_t current_row, int16_t heading = 0,
                       Node staff_rows = NIL);
// 1 when the event is a mouse-down inside the list (its scroll bar and a
// pixel above and below included).
int16_t list_hit(const EventRecord *event, ListHandle list);
void list_update(ListHandle list);
void list_dispose(ListHandle list);

// The voice that begins each part, in voice order; for_context: only the
// parts whose first voice has a staff in the current context.
int16_t list_parts(int16_t *first_voices, int16_t capacity, bool for_context);

// A combo box emptied and given list[1], list[2] ... up to the first null.
void fill_combo_from_list(DialogPtr dialog, int16_t item, const char *const *list);
// Dialog 151: the index chosen from 1, 0 for Cancel.
int32_t choose_from_list_dialog(const char *prompt, const char *const *list);
// Dialogs 152 and 153, open across calls: a call with a prompt opens the
// dialog; a call with a name buffer (capacity bytes) waits for OK, copies the
// name into it cut to fit and returns 1 or the combo's index, leaving the
// dialog open. Cancel, or a call without a buffer, closes it and returns 0.
uint32_t choose_or_name_dialog(char *name, size_t capacity, const char *prompt, const char *const *list);

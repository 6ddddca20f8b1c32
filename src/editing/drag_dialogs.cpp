// The Chord Drag and Staff Drag dialogs: which adjustment a Ctrl-drag of a
// chord makes, and which staves follow a dragged staff. The choice lives in
// the preferences.
#include "editing/layout_drags.h"

#include "model/dialog_items.h"
#include "shell/prefs.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialogs.h"

namespace {

// Lets the user pick one of three drag behaviours and stores the choice in the preferences. Both
// dialogs run through drag_choice_dialog, which turns the stored setting into a radio button
// number, shows the dialog and turns the answer back into a setting. The item tables and the value
// lists are tied by position, so they must be changed together.
enum : int16_t { DRAG_OK = 1, DRAG_CANCEL = 2, FIRST_CHOICE = 4, LAST_CHOICE = 6 };
constexpr int16_t CHORD_DRAG_DIALOG = 23191, STAFF_DRAG_DIALOG = 23192;

using K = ItemKind;
// Items 4, 5 and 6 stand for the zone, chord and rest drags, in the order of chord_choices.values.
constexpr DialogItemTemplate chord_drag_items[] = {
    {FIRST_CHOICE, K::radio_button, {14, 12, 440, 22}, "Music to the left and right of dragged chord relocates.",
     item_plain},
    {5, K::radio_button, {14, 38, 440, 22}, "Only dragged chord relocates.", item_plain},
    {LAST_CHOICE, K::radio_button, {14, 64, 440, 22}, "Change vertical position of rests.", item_plain},
    {DRAG_OK, K::push_button, {374, 100, 80, 26}, "OK", item_plain},
    {DRAG_CANCEL, K::push_button, {284, 100, 80, 26}, "Cancel", item_plain},
};
constexpr DialogItemTemplate staff_drag_items[] = {
    {FIRST_CHOICE, K::radio_button, {14, 12, 340, 22}, "Relocate Staff", item_plain},
    {5, K::radio_button, {14, 38, 340, 22}, "Relocate System", item_plain},
    {LAST_CHOICE, K::radio_button, {14, 64, 340, 22}, "Relocate Staff for Remainder of Piece", item_plain},
    {DRAG_OK, K::push_button, {274, 100, 80, 26}, "OK", item_plain},
    {DRAG_CANCEL, K::push_button, {184, 100, 80, 26}, "Cancel", item_plain},
};
// Both templates are registered on each call; the dialog number in DragChoices then selects the
// one to open.
constexpr DialogTemplate drag_dialogs[] = {
    {CHORD_DRAG_DIALOG, "Chord Drag", 470, 138, DRAG_OK, DRAG_CANCEL, chord_drag_items},
    {STAFF_DRAG_DIALOG, "Staff Drag", 370, 138, DRAG_OK, DRAG_CANCEL, staff_drag_items},
};

// The setting each choice stands for, in item order.
struct DragChoices {
    int16_t dialog;
    // Entry i belongs to item FIRST_CHOICE + i, so the length must equal the number of radio
    // buttons.
    int16_t values[3];
    const char *unexpected;
};
constexpr DragChoices chord_choices{CHORD_DRAG_DIALOG, {DRAG_ZONE, DRAG_CHORD, DRAG_REST},
                                    "Unexpected item returned from chord drag dialog"};
constexpr DragChoices staff_choices{
    STAFF_DRAG_DIALOG, {STAFF_DRAG_STAFF, STAFF_DRAG_SYSTEM, STAFF_DRAG_REST_OF_PIECE},
    "Unexpected item returned from staff drag dialog"};

// *setting is written only after an accepted choice; a dialog that cannot be created or returns 0
// leaves it as it was.
void drag_choice_dialog(const DragChoices &choices, int16_t *setting)
{
    add_dialog_templates(drag_dialogs);
    DialogPtr dialog = GetNewDialog(choices.dialog, nullptr, nullptr);
    if (!dialog)
        return;
    // A stored value that matches none of the three opens the dialog on the first button.
    int16_t chosen = FIRST_CHOICE;
    for (int16_t i = 0; i < 3; ++i)
        if (choices.values[i] == *setting)
            chosen = int16_t(FIRST_CHOICE + i);
    chosen = radio_choice_dialog(dialog, DRAG_OK, DRAG_CANCEL, FIRST_CHOICE, LAST_CHOICE, chosen, choices.unexpected);
    DisposeDialog(dialog);
    // Item 5 gives index 1, the middle value.
    if (chosen)
        *setting = choices.values[chosen - FIRST_CHOICE];
}

} // namespace

void chord_drag_dialog() { drag_choice_dialog(chord_choices, &prefs.chordDragType); }
void staff_drag_dialog() { drag_choice_dialog(staff_choices, &prefs.staffDragType); }

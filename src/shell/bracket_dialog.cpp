// Dialog 8992: how the system bracket and brace are drawn at a staff.
#include "model/report_error.h"
#include "shell/symbol_dialog_support.h"
#include "shell/symbol_dialogs.h"
#include "toolbox/dialog_templates.h"

namespace {

// The three bracket radios must stay consecutive, since they are set, read and matched as the
// range ON_STAFF to NO_BRACKET_HERE.
enum : int16_t {
    BRACKET_DIALOG = 8992,
    ON_STAFF = 8,
    TO_NEXT_STAFF = 9,
    NO_BRACKET_HERE = 10,
    COPY_TO_REMAINDER = 11,
    BRACE = 12,
};

using K = ItemKind;
// Has no Delete button, unlike the other symbol dialogs here, which is why the delete handler
// below only reports an error.
constexpr DialogItemTemplate bracket_items[] = {
    {ON_STAFF, K::radio_button, {14, 10, 360, 22}, "Draw Bracket On Staff", item_plain},
    {TO_NEXT_STAFF, K::radio_button, {14, 34, 360, 22}, "Draw Bracket On Staff and to Next Staff", item_plain},
    {NO_BRACKET_HERE, K::radio_button, {14, 58, 360, 22}, "Don't Draw Bracket for this Staff", item_plain},
    {COPY_TO_REMAINDER, K::check_box, {14, 90, 380, 22}, "Copy Bracket and Brace Drawing to Remainder of Piece",
     item_plain},
    {BRACE, K::check_box, {14, 114, 380, 22}, "Draw Brace Between This Staff and Next", item_plain},
    {WHERE_BEFORE_NOTE, K::radio_button, {14, 146, 180, 22}, "Before Current Note", item_plain},
    {WHERE_END_OF_SYSTEM, K::radio_button, {14, 170, 180, 22}, "At End of System", item_plain},
    {WHERE_CURRENT_STAFF, K::radio_button, {214, 146, 180, 22}, "Current Staff Only", item_plain},
    {WHERE_ALL_STAVES, K::radio_button, {214, 170, 180, 22}, "All Staves", item_plain},
    {WHERE_CANCEL, K::push_button, {224, 206, 80, 26}, "Cancel", item_plain},
    {WHERE_OK, K::push_button, {314, 206, 80, 26}, "OK", item_plain},
};
constexpr DialogTemplate bracket_dialogs[] = {
    {BRACKET_DIALOG, "System Brackets", 410, 246, WHERE_OK, WHERE_CANCEL, bracket_items}};

// The radio of each bracket value: 0 on the staff and to the next, 1 on
// the staff only, 2 none.
constexpr int16_t radio_of[] = {TO_NEXT_STAFF, ON_STAFF, NO_BRACKET_HERE};

} // namespace

// Shows the bracket and brace values it is given and replaces them only when OK is accepted;
// following is purely an output, set to 1 when the choice is to be copied onward. Gives 0 if the
// dialog can't be made.
int16_t bracket_dialog(int16_t *bracket, int16_t *brace, int16_t *all_staves, int16_t *following)
{
    add_dialog_templates(bracket_dialogs);
    ArrowWhileOpen arrow;
    DialogPtr d = GetNewDialog(BRACKET_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    arrow.restored = true;
    // A value outside 0 to 2 is shown as 0, on the staff and to the next, which also keeps the
    // index inside radio_of.
    choose_radio(d, ON_STAFF, NO_BRACKET_HERE, radio_of[*bracket >= 0 && *bracket <= 2 ? *bracket : 0]);
    set_control(d, COPY_TO_REMAINDER, 0);
    set_control(d, BRACE, *brace ? 1 : 0);
    // The run needs a place to point to, but this function has no such result for its caller, so a
    // local one serves until the run returns.
    int16_t place = 1;
    setup_where_radios(d, 0, all_staves, &place, 0, 0);
    return run_symbol_dialog({
        .dialog = d,
        .scope = all_staves,
        .place = &place,
        .delete_for_before = 0,
        .delete_for_end = 0,
        .name = "bracket",
        .ok =
            [&] {
                // A brace joins this staff to the next one, so it can't be combined with all
                // staves. The test comes first, leaving the caller's values unchanged when it
                // refuses.
                if (control_value(d, BRACE) && *all_staves) {
                    report_error(2, "Do not select All Staves when you use Draw Brace Between This Staff and Next.");
                    return false;
                }
                // Undoes radio_of: on the staff only gives 1, on to the next staff 0, and no
                // bracket 2.
                int16_t chosen = chosen_radio(d, ON_STAFF, NO_BRACKET_HERE, TO_NEXT_STAFF);
                *bracket = chosen == ON_STAFF ? 1 : chosen == TO_NEXT_STAFF ? 0 : 2;
                *following = control_value(d, COPY_TO_REMAINDER) ? 1 : 0;
                *brace = control_value(d, BRACE) ? 1 : 0;
                return true;
            },
        .on_delete =
            [] {
                report_error(4, "Bad Delete item in bracket_dialog");
                return int16_t(0);
            },
        .own_item =
            [&](int16_t item) {
                // A click on a radio moves the choice within its group, while the two boxes just
                // flip; other items are left to the run by answering false.
                if (item >= ON_STAFF && item <= NO_BRACKET_HERE)
                    choose_radio(d, ON_STAFF, NO_BRACKET_HERE, item);
                else if (item == COPY_TO_REMAINDER || item == BRACE)
                    toggle_control(d, item);
                else
                    return false;
                return true;
            },
    });
}

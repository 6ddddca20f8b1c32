// Dialog 20815: a clef chosen among twelve pictures, hidden or not, and
// whether it holds for the rest of the piece.
#include <cstdio>
#include <iterator>
#include <string>

#include "engine/staff_items.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/part_names.h"
#include "shell/symbol_dialog_support.h"
#include "shell/symbol_dialogs.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/quickdra.h"

namespace {

// The picture buttons take the unbroken run 9 to 20, so an item number less FIRST_CLEF is an index
// into clef_codes. A clef added to that table needs LAST_CLEF moved and a button of its own in
// clef_items.
enum : int16_t { CLEF_DIALOG = 20815, HIDE_CLEF = 8, FIRST_CLEF = 9, LAST_CLEF = 20, REMAINDER = 22 };
// The clef code of each picture, in item order.
constexpr int16_t clef_codes[] = {0, 1, 2, 4, 10, 3, 11, 6, 5, 7, 8, 9};
constexpr int16_t PICTURE_W = 60, PICTURE_H = 56, BUTTON_W = 20;

using K = ItemKind;
// Six buttons to a row, each with room for its picture on the right. Button 7 falls in column 1 of
// row 1: left 14 + 84 = 98, top 36 + 62 = 98.
#define CLEF_BUTTON(n)                                                                                                \
    {FIRST_CLEF + n, K::radio_button, {int16_t(14 + (n % 6) * (PICTURE_W + BUTTON_W + 4)),                          \
                                       int16_t(36 + (n / 6) * (PICTURE_H + 6)), BUTTON_W, PICTURE_H}, "", item_plain}
constexpr DialogItemTemplate clef_items[] = {
    {30, K::static_text, {14, 10, 300, 20}, "Clef for ^0", item_plain},
    CLEF_BUTTON(0), CLEF_BUTTON(1), CLEF_BUTTON(2), CLEF_BUTTON(3), CLEF_BUTTON(4),  CLEF_BUTTON(5),
    CLEF_BUTTON(6), CLEF_BUTTON(7), CLEF_BUTTON(8), CLEF_BUTTON(9), CLEF_BUTTON(10), CLEF_BUTTON(11),
    {HIDE_CLEF, K::check_box, {14, 164, 200, 22}, "Hide Clef", item_plain},
    {REMAINDER, K::check_box, {14, 188, 320, 22}, "Use this Clef for Remainder of Piece", item_plain},
    {WHERE_BEFORE_NOTE, K::radio_button, {14, 220, 180, 22}, "Before Current Note", item_plain},
    {WHERE_END_OF_SYSTEM, K::radio_button, {14, 244, 180, 22}, "At End of System", item_plain},
    {WHERE_CURRENT_STAFF, K::radio_button, {220, 220, 180, 22}, "Current Staff Only", item_plain},
    {WHERE_ALL_STAVES, K::radio_button, {220, 244, 180, 22}, "All Staves", item_plain},
    {WHERE_DELETE, K::push_button, {14, 280, 80, 26}, "Delete", item_plain},
    {WHERE_CANCEL, K::push_button, {338, 280, 80, 26}, "Cancel", item_plain},
    {WHERE_OK, K::push_button, {428, 280, 80, 26}, "OK", item_plain},
};
#undef CLEF_BUTTON
constexpr DialogTemplate clef_dialogs[] = {{CLEF_DIALOG, "Clef", 530, 320, WHERE_OK, WHERE_CANCEL, clef_items}};

// Kept between dialogs: the heading shows whatever voice set_symbol_voice stored last, so that
// call has to come before clef_dialog.
char symbol_voice[48] = "";

// Each clef on a staff beside its button.
void draw_clefs(DialogPtr d)
{
    GrafPtr saved;
    GetPort(&saved);
    SetPort(d);
    for (int16_t i = 0; i < int16_t(std::size(clef_codes)); ++i) {
        Rect button;
        get_item_rect(d, int16_t(FIRST_CLEF + i), &button);
        // The buttons are as tall as a picture, so the button's top and bottom serve for the
        // picture too.
        Rect picture{button.right, button.top, button.right + PICTURE_W, button.bottom};
        EraseRect(&picture);
        const int16_t space = 7, top = int16_t(picture.top + (PICTURE_H - 4 * space) / 2);
        PenNormal();
        for (int n = 0; n < 5; ++n) {
            MoveTo(int16_t(picture.left + 2), int16_t(top + n * space));
            LineTo(int16_t(picture.right - 3), int16_t(top + n * space));
        }
        // A code whose character parameter is 0 leaves the bare staff.
        if (int16_t param = clef_char_param(clef_codes[i], false))
            preview_char(param, int16_t(picture.left + 8), int16_t(top + 2 * space));
    }
    SetPort(saved);
}

} // namespace

// NIL or a node that is not a note gives an empty name between the quotes. A name too long for the
// buffer is cut, not overrun.
void set_symbol_voice(Node note)
{
    std::string name = note && kind(note) == NOTE ? voice_part_name(int16_t(xvoice(note))) : std::string();
    std::snprintf(symbol_voice, sizeof symbol_voice, "'%s':", name.c_str());
}

const char *symbol_voice_text() { return symbol_voice; }

// Opens on the clef's present state and writes to the clef only in the OK and Delete handlers, so
// Cancel leaves it as it was. *remainder is set on OK alone; after any other ending it still holds
// the caller's value.
int16_t clef_dialog(Node clef, int16_t *all_staves, int16_t *here, int16_t *remainder, int16_t exists_before,
                    int16_t exists_at_end)
{
    add_dialog_templates(clef_dialogs);
    ArrowWhileOpen arrow;
    ParamText(symbol_voice, "", "", "");
    DialogPtr d = GetNewDialog(CLEF_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    arrow.restored = true;
    // A clef whose code is not in the table opens with the first picture chosen. Code 10 stands at
    // index 4, so it selects item 13.
    int16_t on = FIRST_CLEF;
    for (int16_t i = 0; i < int16_t(std::size(clef_codes)); ++i)
        if (clef_codes[i] == int16_t(xclef(clef)))
            on = int16_t(FIRST_CLEF + i);
    choose_radio(d, FIRST_CLEF, LAST_CLEF, on);
    set_control(d, HIDE_CLEF, xhideclef(clef) ? 1 : 0);
    set_control(d, REMAINDER, 0);
    setup_where_radios(d, 0, all_staves, here, exists_before, 0);
    // The handlers capture this function's locals by reference, so they may run only while this
    // call lasts.
    return run_symbol_dialog({
        .dialog = d,
        .scope = all_staves,
        .place = here,
        .delete_for_before = exists_before,
        .delete_for_end = exists_at_end,
        .name = "clef",
        .ok =
            [&] {
                // The way back from item to code: item 13 less 9 is index 4, which is code 10.
                set_xclef(clef, uint32_t(clef_codes[chosen_radio(d, FIRST_CLEF, LAST_CLEF, FIRST_CLEF) - FIRST_CLEF]));
                set_xhideclef(clef, uint32_t(control_value(d, HIDE_CLEF) ? 1 : 0));
                *remainder = control_value(d, REMAINDER) ? 1 : 0;
                return true;
            },
        .on_delete =
            [&] {
                // No picture has this code, so it cannot be mistaken for a chosen clef. The node
                // itself is not removed here.
                set_xclef(clef, uint32_t(0xFF)); // -1 as the signed byte callers read
                return int16_t(1);
            },
        .own_item =
            [&](int16_t item) {
                // Clicks change only the controls; the clef's fields wait for OK. False tells the
                // caller that the item is not one of this dialog's own.
                if (item >= FIRST_CLEF && item <= LAST_CLEF)
                    choose_radio(d, FIRST_CLEF, LAST_CLEF, item);
                else if (item == HIDE_CLEF || item == REMAINDER)
                    toggle_control(d, item);
                else
                    return false;
                return true;
            },
        .draw = draw_clefs,
    });
}

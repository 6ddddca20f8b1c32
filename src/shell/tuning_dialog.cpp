// Dialog 20202, Hear > Tuning...: the piece's offsets in cents from equal
// temperament, one per note name and accidental.
#include "documents/header.h"
#include "model/changed_flags.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "shell/playback_settings.h"
#include "shell/symbol_dialog_support.h"
#include "toolbox/dialog_templates.h"

namespace {

// Fields are numbered from 6 up, after the buttons and the fixed texts 3 and 4.
enum : int16_t { TUNING_DIALOG = 20202, TUNING_OK = 1, TUNING_CANCEL = 2, FIRST_TUNING_ITEM = 6 };
constexpr double MAX_CENTS = TUNING_MAX_CENTS;

// Row r (C to B) and column c (1 double flat to 5 double sharp).
constexpr int16_t tuning_item(int r, int c) { return int16_t(6 * r + c + 5); }
// Rows are six numbers apart but hold five fields: C uses 6 to 10, D starts at 12, and 11 belongs
// to no field. The last one, B double sharp, is 6 * 6 + 5 + 5 = 46.
constexpr int16_t LAST_TUNING_ITEM = tuning_item(TUNING_ROWS - 1, TUNING_COLUMNS - 1);

// Column c starts at LEFT + (c - 1) * CELL_W, so the naturals (c = 3) stand at x = 180. A field is
// 60 by 22, which leaves gaps of 10 across and 6 down.
constexpr int16_t CELL_W = 70, ROW_H = 28, LEFT = 40, TOP = 58;

using K = ItemKind;
#define TUNING_FIELD(r, c)                                                                                            \
    {tuning_item(r, c), K::edit_text, {int16_t(LEFT + (c - 1) * CELL_W), int16_t(TOP + r * ROW_H), 60, 22}, "",     \
     item_plain}
// The row's name takes -1 as its item number, so it stays out of the range that tuning_item gives
// to the fields.
#define TUNING_ROW(r, name)                                                                                           \
    {-1, K::static_text, {14, int16_t(TOP + 2 + r * ROW_H), 24, 20}, name, item_plain}, TUNING_FIELD(r, 1),          \
        TUNING_FIELD(r, 2), TUNING_FIELD(r, 3), TUNING_FIELD(r, 4), TUNING_FIELD(r, 5)
// The column heads use the same LEFT and CELL_W steps as the fields, to stay above them if the
// spacing changes.
constexpr DialogItemTemplate tuning_items[] = {
    {3, K::static_text, {14, 8, 400, 20}, "Tuning Offsets (in cents) from the Equal-tempered Scale:", item_plain},
    {-1, K::static_text, {LEFT, 34, 60, 20}, "bb", item_plain},
    {-1, K::static_text, {LEFT + CELL_W, 34, 60, 20}, "b", item_plain},
    {-1, K::static_text, {LEFT + 2 * CELL_W, 34, 60, 20}, "natural", item_plain},
    {-1, K::static_text, {LEFT + 3 * CELL_W, 34, 60, 20}, "#", item_plain},
    {-1, K::static_text, {LEFT + 4 * CELL_W, 34, 60, 20}, "x", item_plain},
    TUNING_ROW(0, "C"),
    TUNING_ROW(1, "D"),
    TUNING_ROW(2, "E"),
    TUNING_ROW(3, "F"),
    TUNING_ROW(4, "G"),
    TUNING_ROW(5, "A"),
    TUNING_ROW(6, "B"),
    {4, K::static_text, {14, 260, 400, 20}, "Only notes added or modified afterwards take the new tuning.", item_plain},
    {TUNING_CANCEL, K::push_button, {250, 290, 80, 26}, "Cancel", item_plain},
    {TUNING_OK, K::push_button, {340, 290, 80, 26}, "OK", item_plain},
};
#undef TUNING_ROW
#undef TUNING_FIELD
constexpr DialogTemplate tuning_dialogs[] = {{TUNING_DIALOG, "Tuning", 440, 330, TUNING_OK, TUNING_CANCEL, tuning_items}};

} // namespace

int16_t tuning_dialog()
{
    add_dialog_templates(tuning_dialogs);
    ArrowWhileOpen arrow;
    DialogPtr d = GetNewDialog(TUNING_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    // Columns count from 1 here and in the loops below; column 0 of the table has no field and is
    // neither shown nor stored.
    for (int r = 0; r < TUNING_ROWS; ++r)
        for (int c = 1; c < TUNING_COLUMNS; ++c)
            set_float_item(d, tuning_item(r, c), tuning_cents(r, c));
    // Typing starts in C natural, item 8, with its whole text selected.
    SelIText(d, tuning_item(0, 3), 0, 32767);
    DrawDialog(d);
    int16_t result = 0;
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        // item is cleared before each pass, so a ModalDialog that returns without setting it ends
        // the dialog as Cancel does.
        if (item == TUNING_CANCEL || item == 0)
            break;
        if (item != TUNING_OK) {
            // An edit in a field needs no action, as the fields are read only on OK. The range
            // test also lets the unused numbers between rows through.
            if (item < FIRST_TUNING_ITEM || item > LAST_TUNING_ITEM)
                report_error(4, "Unexpected item returned from tuning dialog");
            continue;
        }
        // Every field is read before any is stored: a refused field leaves
        // the table as it was.
        float cents[TUNING_ROWS][TUNING_COLUMNS] = {};
        // Both loops stop at the first refused field, so one OK reports at most one bad value.
        bool all_valid = true;
        for (int r = 0; r < TUNING_ROWS && all_valid; ++r)
            for (int c = 1; c < TUNING_COLUMNS && all_valid; ++c)
                cents[r][c] = float(get_float_item(d, tuning_item(r, c), "tuning", -MAX_CENTS, MAX_CENTS, &all_valid));
        // Back to the dialog with the typed texts still in place, so the refused one can be
        // corrected.
        if (!all_valid)
            continue;
        for (int r = 0; r < TUNING_ROWS; ++r)
            for (int c = 1; c < TUNING_COLUMNS; ++c)
                set_tuning_cents(r, c, cents[r][c]);
        // Reached only once the new table is stored; Cancel leaves the document's changed state
        // alone.
        set_OrlanDirty_and_PARTIALLY_FORMATTED(0, LAYOUT_UNTOUCHED, current_context);
        result = 1;
        break;
    }
    // Both OK and Cancel leave the loop by break and so pass here.
    DisposeDialog(d);
    return result;
}

// Dialog 9685: a beaming rule's four group sizes and its longest sub-beam,
// shown and typed in eighth notes.
#include "model/dialog_items.h"
#include "model/fields.h"
#include "shell/symbol_dialog_support.h"
#include "shell/symbol_dialogs.h"
#include "toolbox/dialog_templates.h"

namespace {

// The four group fields are items 9 to 12, reached as FIRST_GROUP + i, so they must stay
// consecutive. Item 13 is the label before the sub-beam field.
enum : int16_t { BEAMING_DIALOG = 9685, FIRST_GROUP = 9, SUB_BEAM = 14 };
// Units of the rule's stored values per eighth note: a group of three eighths is held as 24576.
constexpr int32_t EIGHTH = 8192;

using K = ItemKind;
constexpr DialogItemTemplate beaming_items[] = {
    {8, K::static_text, {14, 10, 360, 20}, "How Many 8th Notes Should Be Beamed Together?", item_plain},
    {FIRST_GROUP, K::edit_text, {14, 36, 50, 22}, "", item_plain},
    {FIRST_GROUP + 1, K::edit_text, {74, 36, 50, 22}, "", item_plain},
    {FIRST_GROUP + 2, K::edit_text, {134, 36, 50, 22}, "", item_plain},
    {FIRST_GROUP + 3, K::edit_text, {194, 36, 50, 22}, "", item_plain},
    {13, K::static_text, {14, 68, 300, 20}, "Longest Sub-beam (8th Notes, 0 None):", item_plain},
    {SUB_BEAM, K::edit_text, {318, 66, 50, 22}, "", item_plain},
    {WHERE_BEFORE_NOTE, K::radio_button, {14, 100, 180, 22}, "Before Current Note", item_plain},
    {WHERE_END_OF_SYSTEM, K::radio_button, {14, 124, 180, 22}, "At End of System", item_plain},
    {WHERE_CURRENT_STAFF, K::radio_button, {200, 100, 180, 22}, "Current Staff Only", item_plain},
    {WHERE_ALL_STAVES, K::radio_button, {200, 124, 180, 22}, "All Staves", item_plain},
    {WHERE_DELETE, K::push_button, {14, 160, 80, 26}, "Delete", item_plain},
    {WHERE_CANCEL, K::push_button, {200, 160, 80, 26}, "Cancel", item_plain},
    {WHERE_OK, K::push_button, {290, 160, 80, 26}, "OK", item_plain},
};
constexpr DialogTemplate beaming_dialogs[] = {
    {BEAMING_DIALOG, "Beaming Rule", 390, 200, WHERE_OK, WHERE_CANCEL, beaming_items}};

// In the order of the group fields; the name is passed along when that field's number is read.
const char *const group_names[] = {"the first number", "the second number", "the third number",
                                   "the fourth number"};

} // namespace

// Loads the rule's values into the fields, then leaves the rest to the run. The rule is written
// only by the OK and delete handlers, and 0 is returned if the dialog can't be made.
int16_t beaming_rule_dialog(Node rule, int16_t *all_staves, int16_t *here, int16_t exists_before,
                            int16_t exists_at_end)
{
    add_dialog_templates(beaming_dialogs);
    ArrowWhileOpen arrow;
    DialogPtr d = GetNewDialog(BEAMING_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    arrow.restored = true; // the run restores it
    // The division is whole, so 24576 shows as 3, while 12288 shows as 1.
    for (int i = 0; i < 4; ++i)
        set_long_item(d, int16_t(FIRST_GROUP + i), xbvalue(rule, i) / EIGHTH);
    set_long_item(d, SUB_BEAM, xsbvalue(rule) / EIGHTH);
    // Selects the whole first field, so that typing replaces its number.
    SelIText(d, FIRST_GROUP, 0, 32767);
    setup_where_radios(d, 1, all_staves, here, exists_before, 0);
    return run_symbol_dialog({
        .dialog = d,
        .scope = all_staves,
        .place = here,
        .delete_for_before = exists_before,
        .delete_for_end = exists_at_end,
        .name = "beaming-rule",
        .ok =
            [&] {
                // All five numbers are read before any is stored, so one refused field leaves the
                // entire rule as it was. The last slot is the sub-beam.
                int32_t values[5];
                for (int i = 0; i < 5; ++i) {
                    bool valid = false;
                    values[i] = get_long_item(d, int16_t(i < 4 ? FIRST_GROUP + i : SUB_BEAM),
                                              i < 4 ? group_names[i] : "the subbeam value", 0, 50, &valid);
                    if (!valid)
                        return false;
                }
                // The top entry of 50 becomes 409600, which is why the values are held in 32 bits.
                for (int i = 0; i < 4; ++i)
                    set_xbvalue(rule, i, values[i] * EIGHTH);
                set_xsbvalue(rule, values[4] * EIGHTH);
                return true;
            },
        .on_delete =
            [&] {
                // Marks the rule as deleted. The mark can't be confused with typed input, because
                // the sub-beam field accepts nothing below 0.
                set_xsbvalue(rule, -1);
                return int16_t(1);
            },
        .own_item = [](int16_t item) { return item >= FIRST_GROUP && item <= SUB_BEAM; },
    });
}

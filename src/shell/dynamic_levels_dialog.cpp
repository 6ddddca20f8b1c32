// Dialog 21178, Hear > Dynamic Levels...: the playback volume of each of
// the ten dynamic markings, and whether typed dynamics change volumes.
#include <cstdio>

#include "model/changed_flags.h"
#include "model/dialog_items.h"
#include "model/dynamics.h"
#include "model/report_error.h"
#include "params/parameters_dialog.h"
#include "params/param_lookup.h"
#include "params/params_services.h"
#include "shell/playback_settings.h"
#include "shell/symbol_dialog_support.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/quickdra.h"

namespace {

// Edits the volume of each dynamic marking in a modal dialog. A level's index n links everything:
// its field is item 4 + n, its marking is parameter 41 + n, and its volume is entry n of the
// playback settings. Volumes are kept in half percents, so they are halved for display and doubled
// when read. OK reads all levels into a local array before storing them, so one bad entry leaves
// the settings unchanged.
enum : int16_t {
    DYNAMIC_LEVELS_DIALOG = 21178,
    LEVELS_OK = 1,
    LEVELS_CANCEL = 2,
    FIRST_LEVEL = 4, // pppp; 13 is ffff
    DO_NOT_AFFECT = 15,
};
constexpr int16_t PARAM_FIRST_DYNAMIC = 41; // pppp, up to ffff at 50
// Row n starts at TOP + n * ROW_H: the last field, n = 9, is at 288, and the check box below the
// rows is at 322.
constexpr int16_t ROW_H = 28, TOP = 36, FIELD_X = 110;

using K = ItemKind;
#define LEVEL_FIELD(n) {int16_t(FIRST_LEVEL + n), K::edit_text, {FIELD_X, int16_t(TOP + n * ROW_H), 70, 22}, "", item_plain}
// The loops below run to DYNAMIC_LEVELS, so the number of LEVEL_FIELD rows must agree with it.
constexpr DialogItemTemplate levels_items[] = {
    {3, K::static_text, {14, 8, 380, 20}, "Volume Levels (% of Total Range):", item_plain},
    LEVEL_FIELD(0), LEVEL_FIELD(1), LEVEL_FIELD(2), LEVEL_FIELD(3), LEVEL_FIELD(4),
    LEVEL_FIELD(5), LEVEL_FIELD(6), LEVEL_FIELD(7), LEVEL_FIELD(8), LEVEL_FIELD(9),
    {DO_NOT_AFFECT, K::check_box, {14, TOP + 10 * ROW_H + 6, 380, 22}, "Dynamic Markings Do Not Affect Volume Levels.",
     item_plain},
    {LEVELS_CANCEL, K::push_button, {210, TOP + 10 * ROW_H + 40, 80, 26}, "Cancel", item_plain},
    {LEVELS_OK, K::push_button, {300, TOP + 10 * ROW_H + 40, 80, 26}, "OK", item_plain},
};
#undef LEVEL_FIELD
constexpr DialogTemplate levels_dialogs[] = {
    {DYNAMIC_LEVELS_DIALOG, "Dynamic Levels", 400, TOP + 10 * ROW_H + 80, LEVELS_OK, LEVELS_CANCEL, levels_items}};

// Each level's dynamic marking left of its field.
void draw_dynamics(DialogPtr d)
{
    // The drawing goes to the current port, so the dialog is made current and the caller's port is
    // put back at the end.
    GrafPtr saved;
    GetPort(&saved);
    SetPort(d);
    for (int16_t n = 0; n < DYNAMIC_LEVELS; ++n) {
        Rect field;
        get_item_rect(d, int16_t(FIRST_LEVEL + n), &field);
        Rect mark{14, field.top, int16_t(field.left - 4), field.bottom};
        // Cleared first so that drawing again does not overprint the old marking.
        EraseRect(&mark);
        const int16_t pindex = int16_t(PARAM_FIRST_DYNAMIC + n);
        // The parameter yields a single character, and the second element ends the string for
        // preview_char.
        const char text[2] = {char(xval_char(pindex, NIL, nullptr).ch), 0};
        preview_char(pindex, int16_t(mark.left + 10), int16_t(field.bottom - 4), text);
    }
    SetPort(saved);
}

} // namespace

// Returns 1 only after OK has stored the levels; Cancel and a dialog that could not be created
// both give 0.
int16_t dynamic_levels_dialog()
{
    add_dialog_templates(levels_dialogs);
    ArrowWhileOpen arrow;
    DialogPtr d = GetNewDialog(DYNAMIC_LEVELS_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    // A stored 125 is shown as 62.5.
    for (int n = 0; n < DYNAMIC_LEVELS; ++n)
        set_float_item(d, int16_t(FIRST_LEVEL + n), dynamic_volume_levels(n) / 2.0);
    set_control(d, DO_NOT_AFFECT, dynamics_do_not_affect_volume() ? 1 : 0);
    SelIText(d, FIRST_LEVEL, 0, 32767);
    draw_dynamics(d);
    DrawDialog(d);
    int16_t result = 0;
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (item == LEVELS_CANCEL || item == 0)
            break;
        if (item == DO_NOT_AFFECT) {
            toggle_control(d, item);
            continue;
        }
        if (item != LEVELS_OK) {
            // Items 4 to 13 are the level fields, whose text waits for OK; any other item is
            // reported.
            if (item < FIRST_LEVEL || item >= FIRST_LEVEL + DYNAMIC_LEVELS)
                report_error(4, "Unexpected item returned from perform_defaults dialog");
            continue;
        }
        int16_t volumes[DYNAMIC_LEVELS];
        bool all_valid = true;
        // Stops at the first refused field, leaving the rest of the array unset; it is stored only
        // if all_valid is still true. The range 0.5 to 100 becomes 1 to 200.
        for (int n = 0; n < DYNAMIC_LEVELS && all_valid; ++n)
            volumes[n] = int16_t(round_to_int(
                get_float_item(d, int16_t(FIRST_LEVEL + n), "volume level", 0.5, 100, &all_valid) * 2));
        if (!all_valid)
            continue;
        for (int n = 0; n < DYNAMIC_LEVELS; ++n)
            set_dynamic_volume_levels(n, volumes[n]);
        set_dynamics_do_not_affect_volume(control_value(d, DO_NOT_AFFECT) ? 1 : 0);
        // Marks the change after the stores, even if every level kept its old value.
        set_OrlanDirty_and_PARTIALLY_FORMATTED(0, LAYOUT_UNTOUCHED, current_context);
        result = 1;
        break;
    }
    DisposeDialog(d);
    return result;
}

// Dialogs 777 (Import NIFF) and 778 (Import PostScript): the three import
// options.
#include "interchange/niff_import.h"

#include "model/dialog_items.h"
#include "model/report_error.h"
#include "shell/symbol_dialog_support.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialogs.h"

// Runs one modal dialog with three check boxes for either kind of import and hands the answers
// back through the caller's pointers. Both templates number their shared items alike, so a single
// loop serves both. The answers are written only on OK, so after a cancel the caller's variables
// keep what they held. The NIFF import passes the addresses of these three globals; the dialog
// itself never reads them.
int16_t map_voice_ids = 0, resize_standard_staff = 1, correct_measures = 0;

namespace {

// Item numbers tie the templates to the switch in the loop, so a change here must suit both
// dialogs. The two notes, 7 and 8, exist only in the NIFF one.
enum : int16_t {
    IMPORT_NIFF_DIALOG = 777,
    IMPORT_POSTSCRIPT_DIALOG = 778,
    IMPORT_OK = 1,
    IMPORT_CANCEL = 2,
    MAP_IDS_BOX = 4,
    RESIZE_BOX = 5,
    CORRECT_BOX = 6,
    MAP_IDS_NOTE = 7,
    CORRECT_NOTE = 8,
};

using K = ItemKind;
constexpr DialogItemTemplate niff_items[] = {
    {3, K::static_text, {14, 10, 560, 20}, "Choose NIFF Import options:", item_plain},
    {MAP_IDS_BOX, K::check_box, {14, 38, 560, 40},
     "Map voice ID tags to Vorn voices.\n(Useful for some pieces that have several rhythmically independent "
     "voices on a staff.)",
     item_plain},
    {RESIZE_BOX, K::check_box, {14, 82, 560, 22}, "Resize using standard staff sizes.  (Recommended.)", item_plain},
    {CORRECT_BOX, K::check_box, {14, 108, 560, 40},
     "Automatically apply the Correct Measure menu option for the whole piece.\n(Select this if your NIFF file has "
     "rhythmic inconsistencies.)",
     item_plain},
    {MAP_IDS_NOTE, K::static_text, {14, 156, 560, 40},
     "For best results, you should make sure that your NIFF file has correct\ntime signatures, clefs, keys, and "
     "barlines before you import into Vorn.",
     item_plain},
    {CORRECT_NOTE, K::static_text, {14, 200, 560, 40},
     "In Vorn, uncheck Hide Rest (Note menu) to show a hidden rest. \nTo fix note durations, first select Enable "
     "Duration Edits (Edit menu).",
     item_plain},
    {IMPORT_CANCEL, K::push_button, {400, 250, 80, 26}, "Cancel", item_plain},
    {IMPORT_OK, K::push_button, {490, 250, 80, 26}, "OK", item_plain},
};
// MAP_IDS_BOX carries another question here, one voice per staff, yet its answer comes back
// through the same map_ids pointer. Without the two notes the buttons sit at 160 instead of 250.
constexpr DialogItemTemplate postscript_items[] = {
    {3, K::static_text, {14, 10, 560, 20}, "Choose PS Import options:", item_plain},
    {MAP_IDS_BOX, K::check_box, {14, 38, 560, 40},
     "Use only one Vorn voice on a staff.  (Don't select this if you\nhave stem-up and stem-down voices with "
     "differing rhythms.)",
     item_plain},
    {RESIZE_BOX, K::check_box, {14, 82, 560, 22}, "Resize using standard staff sizes.  (Recommended.)", item_plain},
    {CORRECT_BOX, K::check_box, {14, 108, 560, 40},
     "Automatically apply the Correct Measure menu option for the whole piece.\n(Select this to avoid rhythmic "
     "inconsistencies.)",
     item_plain},
    {IMPORT_CANCEL, K::push_button, {400, 160, 80, 26}, "Cancel", item_plain},
    {IMPORT_OK, K::push_button, {490, 160, 80, 26}, "OK", item_plain},
};
constexpr DialogTemplate import_dialogs[] = {
    {IMPORT_NIFF_DIALOG, "Import NIFF", 590, 290, IMPORT_OK, IMPORT_CANCEL, niff_items},
    {IMPORT_POSTSCRIPT_DIALOG, "Import PostScript", 590, 200, IMPORT_OK, IMPORT_CANCEL, postscript_items},
};

} // namespace

// A nonzero kind picks the NIFF dialog, 0 the PostScript one. Gives 1 after OK, and 0 after a
// cancel or when the dialog could not be made.
int16_t import_options_dialog(int16_t kind, int16_t *map_ids, int16_t *resize, int16_t *correct)
{
    add_dialog_templates(import_dialogs);
    ArrowWhileOpen arrow;
    DialogPtr d = GetNewDialog(kind ? IMPORT_NIFF_DIALOG : IMPORT_POSTSCRIPT_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    // The boxes start from these fixed values at each opening, so earlier choices are not carried
    // over.
    set_control(d, MAP_IDS_BOX, 0);
    set_control(d, RESIZE_BOX, 1);
    set_control(d, CORRECT_BOX, 0);
    DrawDialog(d);
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        switch (item) {
        // item is reset to 0 on each round, so a ModalDialog that returns without naming an item
        // ends as a cancel instead of looping forever.
        case 0:
        case IMPORT_CANCEL: DisposeDialog(d); return 0;
        case IMPORT_OK:
            *map_ids = get_check_box(d, MAP_IDS_BOX);
            *resize = get_check_box(d, RESIZE_BOX);
            *correct = get_check_box(d, CORRECT_BOX);
            // The boxes must be read before this, while d still exists.
            DisposeDialog(d);
            return 1;
        case MAP_IDS_BOX:
        // A click on a note's text toggles the box it is paired with.
        case MAP_IDS_NOTE: toggle_control(d, MAP_IDS_BOX); break;
        case RESIZE_BOX: toggle_control(d, RESIZE_BOX); break;
        case CORRECT_BOX:
        case CORRECT_NOTE: toggle_control(d, CORRECT_BOX); break;
        default: report_error(4, "Unexpected item returned from import niff dialog");
        }
    }
}

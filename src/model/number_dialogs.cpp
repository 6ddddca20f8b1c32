// Dialogs that ask for one number.
#include "model/dialog_items.h"

#include "model/report_error.h"
#include "toolbox/dialog_templates.h"

namespace {

// Runs the number dialog until OK finds a valid entry or Cancel ends it.
// read answers whether the field is valid (after its message when not).
template <class Fill, class Read>
int16_t run_number_dialog(const char *prompt, Fill fill, Read read)
{
    ParamText(prompt ? prompt : "", "", "", "");
    DialogPtr dialog = GetNewDialog(NUMBER_DIALOG, nullptr, nullptr);
    // A dialog that cannot be made answers 0 just as Cancel does, so callers cannot tell the two
    // apart.
    if (!dialog)
        return 0;
    fill(dialog);
    // The range 0 to 32767 selects the whole entry, so the first key typed replaces the initial
    // number.
    SelIText(dialog, NUMBER_FIELD, 0, 32767);
    DrawDialog(dialog);
    int16_t result = 0;
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (item == NUMBER_CANCEL)
            break;
        if (item != NUMBER_OK)
            report_error(4, "Unexpected item returned from number dialog");
        // The entry must be read while the dialog still exists, so read also stores the number;
        // after a rejected entry the same dialog goes on.
        if (read(dialog)) {
            result = 1;
            break;
        }
    }
    DisposeDialog(dialog);
    return result;
}

}  // namespace

int16_t number_dialog(const char *prompt, int32_t initial, int32_t min, int32_t max, int32_t *value)
{
    return run_number_dialog(
        prompt, [&](DialogPtr d) { set_long_item(d, NUMBER_FIELD, initial); },
        [&](DialogPtr d) {
            bool valid = false;
            int32_t v = get_long_item(d, NUMBER_FIELD, "number", min, max, &valid);
            // The caller's number changes only on a valid entry; after Cancel it keeps its old
            // contents. A null value just drops the number.
            if (valid && value)
                *value = v;
            return valid;
        });
}

// Shares the loop of number_dialog; only the filling and reading of the field work on a double.
int16_t float_number_dialog(const char *prompt, double initial, double min, double max, double *value)
{
    return run_number_dialog(
        prompt, [&](DialogPtr d) { set_float_item(d, NUMBER_FIELD, initial); },
        [&](DialogPtr d) {
            bool valid = false;
            double v = get_float_item(d, NUMBER_FIELD, "number", min, max, &valid);
            if (valid && value)
                *value = v;
            return valid;
        });
}

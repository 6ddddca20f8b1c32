// The Recompute Playback dialog: which performance data to compute again
// for the selection, and whether durations come from the notation or keep
// the present total.
#include "midi/recompute_dialog.h"

#include "midi/performance.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "toolbox/controls.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialogs.h"

namespace {

using K = ItemKind;
constexpr DialogItemTemplate recompute_items[] = {
    {RP_DURATIONS, K::check_box, {16, 12, 260, 22}, "Playback Durations", item_plain},
    {RP_DYNAMICS, K::check_box, {16, 38, 260, 22}, "Playback Dynamics", item_plain},
    {RP_PITCHES, K::check_box, {16, 64, 260, 22}, "Playback Pitches", item_plain},
    {RP_NOTATED, K::radio_button, {36, 98, 260, 22}, "Using Notated Note Durations", item_plain},
    {RP_REDISTRIBUTE, K::radio_button, {36, 124, 260, 22}, "Redistribute Playback Durations", item_plain},
    {RP_OK, K::push_button, {206, 160, 80, 26}, "OK", item_plain},
    {RP_CANCEL, K::push_button, {116, 160, 80, 26}, "Cancel", item_plain},
};
constexpr DialogTemplate recompute_dialogs[] = {
    {RECOMPUTE_DIALOG, "Recompute Playback", 300, 200, RP_OK, RP_CANCEL, recompute_items},
};

void set_control(DialogPtr d, int16_t item, int16_t value)
{
    if (Handle h = get_item_handle(d, item))
        SetCtlValue(reinterpret_cast<ControlHandle>(h), value);
}

} // namespace

// Returns true only when OK closes the dialog. On Cancel, or when the dialog cannot be created, it
// returns false and leaves all three outputs as the caller had them.
bool recompute_playback_dialog(int16_t *pitches, int16_t *dynamics, int16_t *mode)
{
    add_dialog_templates(recompute_dialogs);
    DialogPtr d = GetNewDialog(RECOMPUTE_DIALOG, nullptr, nullptr);
    if (!d)
        return false;
    // RP_REDISTRIBUTE is left out because the two radio buttons exclude each other.
    for (int16_t item : {RP_DURATIONS, RP_DYNAMICS, RP_PITCHES, RP_NOTATED})
        set_control(d, item, 1);
    bool ok = false;
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (item == RP_OK) {
            ok = true;
            break;
        }
        // An item still 0 after ModalDialog means no item was hit; it ends the loop as Cancel
        // does.
        if (item == RP_CANCEL || item == 0)
            break;
        switch (item) {
        case RP_DURATIONS:
        case RP_DYNAMICS:
        // ModalDialog only reports the hit, so the box is flipped here from its present value.
        case RP_PITCHES: set_control(d, item, int16_t(!get_check_box(d, item))); break;
        case RP_NOTATED:
        case RP_REDISTRIBUTE:
            // Each comparison gives 1 for the button hit and 0 for the other, so one goes on as
            // the other goes off.
            set_control(d, RP_NOTATED, item == RP_NOTATED);
            set_control(d, RP_REDISTRIBUTE, item == RP_REDISTRIBUTE);
            break;
        default: report_error(4, "Unexpected item returned from recompute dialog"); break;
        }
    }
    if (ok) {
        *pitches = get_check_box(d, RP_PITCHES);
        *dynamics = get_check_box(d, RP_DYNAMICS);
        // The radio buttons count only while durations are checked: with RP_DURATIONS off and
        // RP_REDISTRIBUTE on, the mode is still PERF_PITCH_VOLUME.
        if (!get_check_box(d, RP_DURATIONS))
            *mode = PERF_PITCH_VOLUME;
        else
            *mode = get_radio_button(d, RP_REDISTRIBUTE) ? PERF_REDISTRIBUTE : PERF_NOTATED;
    }
    // The choices are read from the controls above, so the dialog must last until then.
    DisposeDialog(d);
    return ok;
}

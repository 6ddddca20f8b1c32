// Dialog 7273, Hear > Default Playback...: the lengths of articulated
// notes, grace notes and the steps of Modify Playback, kept in the piece's
// playback settings.
#include <iterator>

#include "documents/header.h"
#include "model/changed_flags.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "params/parameters_dialog.h"
#include "shell/playback_settings.h"
#include "shell/symbol_dialog_support.h"
#include "toolbox/dialog_templates.h"

namespace {

// Runs a modal dialog that loads nine numeric fields, a check box and a pair of radio buttons from
// the piece's performance words and writes them back on OK. One table ties each numeric field to
// its dialog item, its range and its word, and loading, reading and storing all walk that table.
// OK first gathers the fields into a local array through read_fields, and only when that succeeds
// do the stores and the change mark follow. Cancel leaves the words alone.
enum : int16_t {
    DEFAULT_PLAYBACK_DIALOG = 7273,
    PLAYBACK_OK = 1,
    PLAYBACK_CANCEL = 2,
    NO_LENGTH_EFFECT = 12,
    GRACE_BEFORE_BEAT = 13,
    GRACE_ON_BEAT = 14,
};

// The fields in the order OK reads them. A halved field shows half the
// stored word and stores twice what was typed.
struct PlaybackField {
    int16_t item;
    const char *name;
    // Limits on the number as typed, not on the stored word. For fields that are not halved they
    // are cut to whole numbers before use, so a fraction here would be lost.
    double min, max;
    int offset;
    bool halved;
};
// The order follows the dialog from top to bottom, so of two bad fields the upper one is reported.
// The first entry is also the field selected when the dialog opens. A halved range of 0.5 to 100
// is stored as 1 to 200.
constexpr PlaybackField playback_fields[] = {
    {8, "staccato length", 0, 200, PERF_STACCATO_LENGTH, false},
    {9, "marcato length", 0, 200, PERF_MARCATO_LENGTH, false},
    {10, "normal length", 0, 200, PERF_NORMAL_LENGTH, false},
    {11, "slur length", 0, 200, PERF_SLUR_LENGTH, false},
    {16, "grace-note length", 0, 400, PERF_GRACE_LENGTH, false},
    {22, "volume change", 0.5, 100, PERF_VOLUME_STEP, true},
    {24, "pitch change", 0.5, 100, PERF_PITCH_STEP, true},
    {23, "length change", 1, 200, PERF_LENGTH_STEP, false},
    {25, "start-time change", 1, 400, PERF_START_STEP, false},
};

using K = ItemKind;
// The number of each edit_text here must match an item in playback_fields; a field missing there
// would be neither filled nor read, and activity in it would be reported as unexpected.
constexpr DialogItemTemplate playback_items[] = {
    {3, K::static_text, {14, 10, 300, 20}, "Length of Notes (% of Full Length):", item_plain},
    {4, K::static_text, {30, 36, 90, 20}, "Staccato", item_plain},
    {8, K::edit_text, {130, 34, 60, 22}, "", item_plain},
    {5, K::static_text, {210, 36, 90, 20}, "Marcato", item_plain},
    {9, K::edit_text, {310, 34, 60, 22}, "", item_plain},
    {6, K::static_text, {30, 64, 90, 20}, "Normal", item_plain},
    {10, K::edit_text, {130, 62, 60, 22}, "", item_plain},
    {7, K::static_text, {210, 64, 90, 20}, "Slur", item_plain},
    {11, K::edit_text, {310, 62, 60, 22}, "", item_plain},
    {NO_LENGTH_EFFECT, K::check_box, {14, 96, 360, 22}, "No Effect on Note Length", item_plain},
    {GRACE_BEFORE_BEAT, K::radio_button, {14, 124, 200, 22}, "Grace Notes Before Beat", item_plain},
    {GRACE_ON_BEAT, K::radio_button, {220, 124, 200, 22}, "Grace Notes on Beat", item_plain},
    {15, K::static_text, {14, 154, 320, 20}, "Grace Note Length (% of Sixteenth Note)", item_plain},
    {16, K::edit_text, {340, 152, 60, 22}, "", item_plain},
    {17, K::static_text, {14, 188, 300, 20}, "Modify Playback Steps:", item_plain},
    {18, K::static_text, {30, 214, 300, 20}, "Volume Change (% of Total Range)", item_plain},
    {22, K::edit_text, {340, 212, 60, 22}, "", item_plain},
    {19, K::static_text, {30, 242, 300, 20}, "Pitch Change (% of a Half Step)", item_plain},
    {24, K::edit_text, {340, 240, 60, 22}, "", item_plain},
    {20, K::static_text, {30, 270, 300, 20}, "Length Change (% of Current Length)", item_plain},
    {23, K::edit_text, {340, 268, 60, 22}, "", item_plain},
    {21, K::static_text, {30, 298, 300, 20}, "Start Time Change (% of Sixteenth Note)", item_plain},
    {25, K::edit_text, {340, 296, 60, 22}, "", item_plain},
    {PLAYBACK_CANCEL, K::push_button, {230, 336, 80, 26}, "Cancel", item_plain},
    {PLAYBACK_OK, K::push_button, {320, 336, 80, 26}, "OK", item_plain},
};
constexpr DialogTemplate playback_dialogs[] = {
    {DEFAULT_PLAYBACK_DIALOG, "Default Playback", 420, 376, PLAYBACK_OK, PLAYBACK_CANCEL, playback_items}};

// Every field read into words; false at the first bad field, whose message
// has been shown. Nothing is stored until all are good, so a refusal
// leaves the piece as it was.
bool read_fields(DialogPtr d, int16_t (&words)[std::size(playback_fields)])
{
    for (size_t i = 0; i < std::size(playback_fields); ++i) {
        const PlaybackField &f = playback_fields[i];
        bool valid = false;
        int32_t word;
        // Doubling comes before rounding so that half steps survive: 12.5 typed becomes 25, which
        // loads again as 12.5.
        if (f.halved)
            word = round_to_int(get_float_item(d, f.item, f.name, f.min, f.max, &valid) * 2);
        else
            word = get_long_item(d, f.item, f.name, int32_t(f.min), int32_t(f.max), &valid);
        if (!valid)
            return false;
        // The narrowing loses nothing, since the largest value the table allows is 400.
        words[i] = int16_t(word);
    }
    return true;
}

} // namespace

// Returns 1 once OK has stored the settings, and 0 after Cancel or when the dialog could not be
// created.
int16_t default_playback_dialog()
{
    // The templates have to be registered before GetNewDialog looks the dialog up by its number.
    add_dialog_templates(playback_dialogs);
    ArrowWhileOpen arrow;
    DialogPtr d = GetNewDialog(DEFAULT_PLAYBACK_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    for (const PlaybackField &f : playback_fields) {
        if (f.halved)
            set_float_item(d, f.item, perform_word(f.offset) / 2.0);
        else
            set_long_item(d, f.item, perform_word(f.offset));
    }
    set_control(d, NO_LENGTH_EFFECT, perform_word(PERF_NO_LENGTH_EFFECT) ? 1 : 0);
    // Only a word above zero selects the on-beat button; OK later stores exactly 1 or 0.
    choose_radio(d, GRACE_BEFORE_BEAT, GRACE_ON_BEAT,
                 perform_word(PERF_GRACE_ON_BEAT) > 0 ? GRACE_ON_BEAT : GRACE_BEFORE_BEAT);
    SelIText(d, playback_fields[0].item, 0, 32767);
    DrawDialog(d);
    int16_t result = 0;
    for (;;) {
        // Cleared on every turn, so a ModalDialog that returns without naming an item ends the
        // dialog as Cancel does.
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (item == PLAYBACK_CANCEL || item == 0)
            break;
        if (item == NO_LENGTH_EFFECT) {
            toggle_control(d, item);
            continue;
        }
        if (item == GRACE_BEFORE_BEAT || item == GRACE_ON_BEAT) {
            choose_radio(d, GRACE_BEFORE_BEAT, GRACE_ON_BEAT, item);
            continue;
        }
        // Activity in a numeric field needs no action, because its text is read only at OK. Other
        // items are reported and the dialog stays open.
        if (item != PLAYBACK_OK) {
            bool field = false;
            for (const PlaybackField &f : playback_fields)
                field = field || f.item == item;
            if (!field)
                report_error(4, "Unexpected item returned from perform_defaults dialog");
            continue;
        }
        // A refused field returns to the loop with the dialog still open, so the user can correct
        // the entry without losing the others.
        int16_t words[std::size(playback_fields)];
        if (!read_fields(d, words))
            continue;
        for (size_t i = 0; i < std::size(playback_fields); ++i)
            set_perform_word(playback_fields[i].offset, words[i]);
        set_perform_word(PERF_NO_LENGTH_EFFECT, control_value(d, NO_LENGTH_EFFECT) ? 1 : 0);
        set_perform_word(PERF_GRACE_ON_BEAT, control_value(d, GRACE_ON_BEAT) ? 1 : 0);
        // Reached for every accepted OK, even when no value differs from what was stored before.
        set_OrlanDirty_and_PARTIALLY_FORMATTED(0, LAYOUT_UNTOUCHED, current_context);
        result = 1;
        break;
    }
    DisposeDialog(d);
    return result;
}

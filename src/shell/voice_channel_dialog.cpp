// Dialog 131, Voice > Voice on Channel...: the MIDI channel the selected
// voice plays on, and how it plays pitches between the semitones.
#include "editing/editing_services.h"
#include "model/changed_flags.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/part_names.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "shell/playback_settings.h"
#include "shell/symbol_dialog_support.h"
#include "toolbox/dialog_templates.h"

namespace {

// The three radio items must stay consecutive and in the order of their modes: the dialog adds the
// stored mode to STANDARD_PITCHES to find the button and tests for a hit with a range.
enum : int16_t {
    CHANNEL_DIALOG = 131,
    CHANNEL_OK = 1,
    CHANNEL_CANCEL = 2,
    CHANNEL_FIELD = 5,
    STANDARD_PITCHES = 6, // pitch mode 0
    FB01_TUNING = 7,      // 1
    BEND_TUNING = 8,      // 2, over the channels of item 11
    CHANNEL_COUNT = 11,
};
// The mode no button chooses; kept while the user leaves the buttons alone.
constexpr int16_t SILENT_MODE = 3;
constexpr int16_t MIDI_CHANNELS = 16;

using K = ItemKind;
// The '^0' in the first text is filled with the voice label that ParamText receives before the
// dialog is created.
constexpr DialogItemTemplate channel_items[] = {
    {3, K::static_text, {14, 10, 360, 20}, "Voice '^0'", item_plain},
    {4, K::static_text, {14, 40, 120, 20}, "MIDI Channel:", item_plain},
    {CHANNEL_FIELD, K::edit_text, {140, 38, 60, 22}, "", item_plain},
    {STANDARD_PITCHES, K::radio_button, {14, 72, 360, 22}, "Standard MIDI Pitches", item_plain},
    {FB01_TUNING, K::radio_button, {14, 98, 360, 22}, "Microtonal Tuning for Yamaha FB-01", item_plain},
    {BEND_TUNING, K::radio_button, {14, 124, 280, 22}, "Microtonal Tuning using Pitch Bend:", item_plain},
    {9, K::static_text, {40, 154, 160, 20}, "Number of Channels:", item_plain},
    {CHANNEL_COUNT, K::edit_text, {210, 152, 60, 22}, "", item_plain},
    {CHANNEL_CANCEL, K::push_button, {200, 192, 80, 26}, "Cancel", item_plain},
    {CHANNEL_OK, K::push_button, {290, 192, 80, 26}, "OK", item_plain},
};
constexpr DialogTemplate channel_dialogs[] = {
    {CHANNEL_DIALOG, "Voice on Channel", 390, 232, CHANNEL_OK, CHANNEL_CANCEL, channel_items}};

// What OK found good, stored only once every field is.
struct ChannelChoice {
    int16_t channel, mode, count;
};

// Checks the fields without touching the voice, so a false return lets the caller keep the dialog
// open with nothing stored.
bool read_choice(DialogPtr d, int16_t chosen, Node vinfo, ChannelChoice *out)
{
    bool valid = false;
    const int32_t channel = get_long_item(d, CHANNEL_FIELD, "MIDI channel", 1, MIDI_CHANNELS, &valid);
    if (!valid)
        return false;
    // The dialog counts channels from 1 to 16, the node from 0 to 15: an entry of 10 is stored as
    // 9.
    out->channel = int16_t(channel - 1);
    // The old count is the default, and the field is read only for pitch bend. Under the other
    // modes the stored count survives, and bad text in that field does not hold up OK.
    out->count = int16_t(xmonochans(vinfo));
    switch (chosen) {
    // From channel 14 the limit is 16 + 1 - 14 = 3, for channels 14, 15 and 16; from channel 16 it
    // is 1.
    case BEND_TUNING: {
        // The channels run upward from the voice's own and stop at 16.
        const int32_t count =
            get_long_item(d, CHANNEL_COUNT, "number of channels", 1, MIDI_CHANNELS + 1 - channel, &valid);
        if (!valid)
            return false;
        out->mode = 2;
        out->count = int16_t(count);
        break;
    }
    case FB01_TUNING: out->mode = 1; break;
    case STANDARD_PITCHES: out->mode = 0; break;
    // Reached with chosen at 0, when no button was lit at the start and none was clicked; a voice
    // stored with mode 3 thus keeps it.
    default: out->mode = SILENT_MODE;
    }
    return true;
}

} // namespace

void voice_channel_dialog()
{
    const int16_t voice = selected_voice;
    if (voice == NO_VOICE)
        return;
    Node vinfo = voice_vinfo(voice);
    if (!vinfo) {
        report_error(4, "No VINFO node for voice %hd in voice_channel_dialog", voice);
        return;
    }
    // Has to come before GetNewDialog, which asks for the template by its number.
    add_dialog_templates(channel_dialogs);
    ArrowWhileOpen arrow;
    ParamText(voice_label(voice), "", "", "");
    DialogPtr d = GetNewDialog(CHANNEL_DIALOG, nullptr, nullptr);
    if (!d)
        return;
    // The mask keeps the low four bits, so the field starts within 1 to 16 whatever else the
    // stored value holds.
    set_long_item(d, CHANNEL_FIELD, int32_t(xmidichan(vinfo) & 15) + 1);
    set_long_item(d, CHANNEL_COUNT, int32_t(xmonochans(vinfo)));
    const int16_t mode = int16_t(xmidisynth(vinfo));
    // Mode 2 gives 6 + 2 = 8, the pitch bend button. A mode outside 0 to 2 gives 0, and no button
    // is lit.
    int16_t chosen = mode >= 0 && mode <= 2 ? int16_t(STANDARD_PITCHES + mode) : 0;
    if (chosen)
        choose_radio(d, STANDARD_PITCHES, BEND_TUNING, chosen);
    // Selects the whole field, so typing replaces the old channel.
    SelIText(d, CHANNEL_FIELD, 0, 32767);
    DrawDialog(d);
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        // item is reset to 0 on each round, so a ModalDialog that returns without naming an item
        // ends the loop like Cancel.
        if (item == CHANNEL_CANCEL || item == 0)
            break;
        if (item >= STANDARD_PITCHES && item <= BEND_TUNING) {
            chosen = item;
            choose_radio(d, STANDARD_PITCHES, BEND_TUNING, item);
            continue;
        }
        // Hits in the two edit fields need no action, since their text is read only on OK.
        if (item != CHANNEL_OK) {
            if (item != CHANNEL_FIELD && item != CHANNEL_COUNT)
                report_error(4, "Unexpected item");
            continue;
        }
        ChannelChoice choice{};
        if (!read_choice(d, chosen, vinfo, &choice))
            continue;
        // Comes before the three setters, so that undo can bring back the old values.
        modifyvc_with_undo(vinfo);
        set_xmidichan(vinfo, uint32_t(choice.channel));
        set_xmidisynth(vinfo, uint32_t(choice.mode));
        set_xmonochans(vinfo, uint32_t(choice.count));
        set_selected_voice(voice);
        set_OrlanDirty_and_PARTIALLY_FORMATTED(0, LAYOUT_UNTOUCHED, current_context);
        break;
    }
    // Cancel and OK both leave the loop by break, so the dialog is disposed of once, here.
    DisposeDialog(d);
}

// The Hear menu's commands on the performance data of the selected notes,
// its Modify Playback submenu and the Tablature String submenu.
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/shell_services.h"

namespace {

// Every selected note, as one step of Undo.
void at_each_selected(int16_t (*callback)(Node))
{
    start_undo_group(0);
    for_each_selected(callback);
}

} // namespace

void do_hear_menu(int16_t item)
{
    switch (item) {
    case hear_item::RECOMPUTE_PLAYBACK: {
        const bool whole = shift_key_down();
        int16_t pitches = 0, dynamics = 0, mode = 0;
        if (recompute_playback_dialog(&pitches, &dynamics, &mode)) {
            start_undo_group(0);
            modify_selection_with_undo(uint16_t(pitches), uint16_t(dynamics), uint16_t(mode), whole);
        }
        break;
    }
    case hear_item::OCTAVE_HIGHER: at_each_selected(play_octave_higher); break;
    case hear_item::OCTAVE_LOWER: at_each_selected(play_octave_lower); break;
    case hear_item::MODIFY_PLAYBACK: report_error(4, "Submenu error in the HEAR menu!"); break;
    case hear_item::MIDI_INPUT:
    case hear_item::MIDI_OUTPUT: break;
    default: report_not_built(HEAR_MENU, item);
    }
}

void do_modify_menu(int16_t item)
{
    static const struct {
        int16_t item;
        int16_t (*callback)(Node);
    } commands[] = {
        {modify_item::SOFTER, softer_note},       {modify_item::LOUDER, louder_note},
        {modify_item::LOWER, lower_note_pitch},   {modify_item::HIGHER, raise_note_pitch},
        {modify_item::SHORTER, shorter_note},     {modify_item::LONGER, longer_note},
        {modify_item::EARLIER, earlier_note},     {modify_item::LATER, later_note},
    };
    for (const auto &c : commands)
        if (c.item == item)
            return at_each_selected(c.callback);
    report_not_built(MODIFY_MENU, item);
}

void do_tabstring_menu(int16_t item)
{
    static int16_t (*const moves[])(Node) = {tab_string_up, tab_string_down, tab_string_default};
    if (item >= 1 && item <= 3)
        return at_each_selected(moves[item - 1]);
    report_error(4, "Item %hd in Tablature String submenu unrecognized!", item);
}

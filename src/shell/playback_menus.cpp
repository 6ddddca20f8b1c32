// The Hear menu, its Modify Playback and Keyboard Shift submenus and the
// Tablature String submenu: playback, the playback settings and the
// performance data of the selected notes.
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/note_menu_support.h"
#include "shell/playback_settings.h"
#include "shell/shell_services.h"

namespace {

// Every selected note, as one step of Undo.
void at_each_selected(int16_t (*callback)(Node))
{
    // The group is opened before the walk over the selection, so what the callback does to the
    // first note already falls inside it.
    start_undo_group(0);
    for_each_selected(callback);
}

// Nothing in the selection changes unless the dialog returns nonzero; its three results are then
// passed on as unsigned 16-bit values, so a set top bit arrives as 32768 and not as a negative
// number.
void recompute_playback()
{
    // What the item's text said: Shift held now or at the click on the bar.
    const bool whole = menu_alternate_text != 0;
    int16_t pitches = 0, dynamics = 0, mode = 0;
    if (recompute_playback_dialog(&pitches, &dynamics, &mode))
        modify_selection_with_undo(uint16_t(pitches), uint16_t(dynamics), uint16_t(mode), whole);
}

} // namespace

void do_hear_menu(int16_t item)
{
    // The prologue runs ahead of the switch, so it also precedes the items that do nothing here
    // and the ones that end in an error message.
    note_command_prologue(true);
    switch (item) {
    case hear_item::HEAR: hear(false); break;
    case hear_item::TUNING: tuning_dialog(); break;
    case hear_item::DYNAMIC_LEVELS: dynamic_levels_dialog(); break;
    case hear_item::DEFAULT_PLAYBACK: default_playback_dialog(); break;
    case hear_item::RECOMPUTE_PLAYBACK: recompute_playback(); break;
    case hear_item::OCTAVE_HIGHER: for_each_selected(play_octave_higher); break;
    case hear_item::OCTAVE_LOWER: for_each_selected(play_octave_lower); break;
    // The parent item carries no command of its own; its entries go through do_modify_menu, so
    // arriving here is reported, while the three cases below are passed over silently.
    case hear_item::MODIFY_PLAYBACK: report_error(4, "Submenu error in the HEAR menu!"); break;
    case hear_item::KEYBOARD_SHIFT:
    case hear_item::MIDI_INPUT:
    case hear_item::MIDI_OUTPUT: break;
    default: report_error(4, "Item %hd in Hear menu unrecognized!", item);
    }
}

void do_modify_menu(int16_t item)
{
    // Playback is halted first, before any branch below can change the notes being heard.
    stop_hearing(0);
    // Only commands that need no further input are in this table: each callback takes one note, as
    // at_each_selected requires.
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
    // These two ask for a value in a dialog and so bypass at_each_selected; the undo group has to
    // be opened here instead.
    if (item == modify_item::LEVEL || item == modify_item::PITCH) {
        start_undo_group(0);
        return item == modify_item::LEVEL ? level_dialog() : pitch_dialog();
    }
    report_error(4, "Item %hd in Modify submenu unrecognized!", item);
}

// The transposition of played keys, in octaves from +3 down to -3.
void do_shift_menu(int16_t item)
{
    stop_hearing(0);
    // The test takes the shift items to be numbered in one run, with UP_3 lowest and DOWN_3
    // highest.
    if (item < shift_item::UP_3 || item > shift_item::DOWN_3) {
        report_error(4, "Item %hd in Shift submenu unrecognized!", item);
        return;
    }
    // Twelve semitones for each place away from NORMAL: the item just before it gives 12 * 1 = 12,
    // the item just after it gives -12.
    set_keyboard_shift(int16_t(12 * (shift_item::NORMAL - item)));
    size_palette_window();
}

void do_tabstring_menu(int16_t item)
{
    // Indexed by item - 1, so item 1 picks tab_string_up. The order here must follow the item
    // numbers, and a new item needs both an entry here and a wider range test below.
    static int16_t (*const moves[])(Node) = {tab_string_up, tab_string_down, tab_string_default};
    if (item >= tabstring_item::HIGHER && item <= tabstring_item::DEFAULT)
        return at_each_selected(moves[item - 1]);
    report_error(4, "Item %hd in Tab String submenu unrecognized!", item);
}

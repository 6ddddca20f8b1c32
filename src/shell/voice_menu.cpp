// The Voice menu: moving between voices, recording, note entry, the voice
// commands of other dialogs and the highlighting of the selected voice.
#include "editing/editing_services.h"
#include "engine/plot.h"
#include "midi/midi_services.h"
#include "model/report_error.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/note_menu_support.h"
#include "shell/playback_settings.h"
#include "shell/shell_services.h"

namespace {

void change_voice(int16_t dir)
{
    next_voice(dir);
    show_selected_note();
    display_win_title(1, nullptr);
}

void record()
{
    recording_running = 1;
    const int16_t recorded = record_voice(false);
    recording_running = 0;
    draw_piano_window();
    midi_input_poll(0);
    if (recorded)
        mark_piece_changed(true);
}

void note_entry()
{
    if (!insertion_point) {
        select_nearest_note(last_click_h, last_click_v, 1, 1);
    } else {
        // The look changes between the inverted note and the frame: drawn
        // normally first, so that no half of the old look stays behind.
        show_as_flashed(insertion_point, 1);
        note_entry_mode = int16_t(!note_entry_mode);
        change_MODE(MUSIC_MODE);
    }
    draw_piano_window();
}

// With no voice selected only the switch changes: there is no voice to
// highlight or to take the highlighting from.
void highlight_selected_voice()
{
    voice_highlighting = int16_t(!voice_highlighting);
    if (selected_voice == NO_VOICE)
        return;
    Node flashing = flashing_node;
    if (flashing)
        stop_flashing(flashing);
    if (voice_highlighting)
        highlight_voice(NO_VOICE, selected_voice);
    else
        highlight_voice(selected_voice, NO_VOICE);
    if (flashing)
        start_flashing(flashing);
}

} // namespace

void do_voice_menu(int16_t item)
{
    note_command_prologue(item != voice_item::PREVIOUS && item != voice_item::NEXT);
    switch (item) {
    case voice_item::PREVIOUS: change_voice(-1); break;
    case voice_item::NEXT: change_voice(1); break;
    case voice_item::RECORD: record(); break;
    case voice_item::NOTE_ENTRY: note_entry(); break;
    case voice_item::PARTS_AND_VOICES: parts_and_voices_dialog(); break;
    case voice_item::TO_STAFF_ABOVE: for_each_selected(voice_up_staff); break;
    case voice_item::TO_STAFF_BELOW: for_each_selected(voice_down_staff); break;
    case voice_item::STAFF_DRAG: staff_drag_dialog(); break;
    case voice_item::HIGHLIGHT: highlight_selected_voice(); break;
    case voice_item::ON_CHANNEL: voice_channel_dialog(); break;
    default: report_error(4, "Item %hd in Voice menu unrecognized!", item);
    }
}

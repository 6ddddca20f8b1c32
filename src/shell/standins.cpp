// Stand-ins for shell services whose code is not built yet: the
// music window's rulers and guide lines,
// and the handlers of the menus whose commands are not built. Each does the
// least start-up, the event loop and the lower layers rely on. The code
// that builds a service deletes its stand-in here; a real definition beside
// a stand-in fails the link.
#include "editing/editing_services.h"
#include "engine/page_queries.h"
#include "midi/midi_services.h"
#include "model/changed_flags.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "shell/color_dialog.h"
#include "shell/control_keys_dialog.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/music_window.h"
#include "shell/notation_contexts.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "toolbox/globals.h"

#include <QWidget>

// --- the palette ---
// There is no palette yet, so no place of its items is known.
bool palette_item_rect(int16_t, Rect *) { return false; }

// --- the music window ---
// There are no rulers or guide lines yet.
void track_ruler_marks(const Point *) {}
void track_guide(int32_t, uint32_t) {}
void draw_rulers(int16_t) {}
void draw_guides(int16_t) {}
int16_t rulers_setting() { return 0; }
void show_rulers(int16_t, int16_t) {}

// --- menu handlers ---
// The voice, note, stem and playback commands; symbols, fonts, styles and
// brackets; the MIDI device menus. Each tells the user that the item chosen
// is not built yet, rather than doing nothing; the colour dialogs and the
// voice moves between staves are reached already.
void do_voice_menu(int16_t item)
{
    if (item == voice_item::TO_STAFF_ABOVE || item == voice_item::TO_STAFF_BELOW) {
        start_undo_group(0);
        return for_each_selected(item == voice_item::TO_STAFF_ABOVE ? voice_up_staff : voice_down_staff);
    }
    if (item == voice_item::RECORD) {
        const int16_t recorded = record_voice(false);
        draw_piano_window();
        midi_input_poll(0);
        if (recorded)
            set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
        return;
    }
    report_not_built(VOICE_MENU, item);
}
void do_note_menu(int16_t item)
{
    if (item == note_item::NOTEHEAD_COLOR) {
        start_undo_group(0);
        return color_dialog(1);
    }
    report_not_built(NOTE_MENU, item);
}
void do_stem_menu(int16_t item)
{
    if (item == stem_item::BEAMING_RULE)
        return edit_beaming();
    report_not_built(STEM_MENU, item);
}
void do_clef_menu(int16_t item)
{
    switch (item) {
    case symbol_item::CLEF: return insert_clef();
    case symbol_item::TIME_SIGNATURE: return edit_tsig();
    case symbol_item::BAR_LINE: return insert_bar();
    case symbol_item::SYSTEM_BRACKET: return insert_bracket();
    default: report_not_built(SYMBOL_MENU, item);
    }
}
void do_font_menu(int16_t item, int16_t) { report_not_built(FONT_MENU, item); }
void do_style_menu(int16_t item, int16_t)
{
    if (item == style_item::ANNOTATION_COLOR)
        return color_dialog(0);
    report_not_built(STYLE_MENU, item);
}
void do_shift_menu(int16_t item) { report_not_built(SHIFT_MENU, item); }
void do_slur_menu(int16_t item) { report_not_built(SLUR_MENU, item); }
void do_tie_menu(int16_t item) { report_not_built(TIE_MENU, item); }
void do_midi_input_menu(int16_t item) { report_not_built(MIDI_INPUT_MENU, item); }
void do_midi_output_menu(int16_t item) { report_not_built(MIDI_OUTPUT_MENU, item); }
void do_bracket_menu(int16_t item) { report_not_built(BRACKET_MENU, item); }

// Stand-ins for shell services whose code is not built yet: the handlers of the menus whose commands are not built. Each does the
// least start-up, the event loop and the lower layers rely on. The code
// that builds a service deletes its stand-in here; a real definition beside
// a stand-in fails the link.
#include "editing/editing_services.h"
#include "engine/align_bars.h"
#include "engine/page_queries.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "shell/color_dialog.h"
#include "shell/control_keys_dialog.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/music_window.h"
#include "shell/notation_contexts.h"
#include "shell/parameters_dialog.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "toolbox/globals.h"

#include <QWidget>

// --- the palette ---
// There is no palette yet, so no place of its items is known.
bool palette_item_rect(int16_t, Rect *) { return false; }

// --- menu handlers ---
// Symbols, fonts, styles and brackets; the MIDI device menus. Each tells
// the user that the item chosen is not built yet, rather than doing
// nothing; the colour dialog and the built symbol commands are reached
// already.
void do_clef_menu(int16_t item)
{
    switch (item) {
    case symbol_item::CLEF: return insert_clef();
    case symbol_item::KEY_SIGNATURE: return insert_key_signature();
    case symbol_item::TIME_SIGNATURE: return edit_tsig();
    case symbol_item::BAR_LINE: return insert_bar();
    case symbol_item::SYSTEM_BRACKET: return insert_bracket();
    case symbol_item::ALIGN_BARS: return align_bars();
    case symbol_item::PARAMETERS: return parameters_command();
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
void do_midi_input_menu(int16_t item) { report_not_built(MIDI_INPUT_MENU, item); }
void do_midi_output_menu(int16_t item) { report_not_built(MIDI_OUTPUT_MENU, item); }
void do_bracket_menu(int16_t item) { report_not_built(BRACKET_MENU, item); }

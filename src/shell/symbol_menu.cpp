// The Symbol menu: clefs, key and time signatures, bar lines and brackets
// placed in all voices, Align Bars, the Parameters dialog and the Hidden
// Text settings.
#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "engine/align_bars.h"
#include "model/report_error.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/note_menu_support.h"
#include "shell/parameters_dialog.h"

void do_clef_menu(int16_t item)
{
    note_command_prologue(true);
    switch (item) {
    case symbol_item::CLEF: insert_clef(); break;
    case symbol_item::KEY_SIGNATURE: insert_key_signature(); break;
    case symbol_item::TIME_SIGNATURE: edit_tsig(); break;
    case symbol_item::BAR_LINE: insert_bar(); break;
    case symbol_item::ALIGN_BARS: align_bars(); break;
    case symbol_item::SYSTEM_BRACKET: insert_bracket(); break;
    case symbol_item::PARAMETERS:
        parameters_command();
        size_palette_window();
        break;
    case symbol_item::HIDDEN_TEXT: hidden_text_dialog(); break;
    default: report_error(4, "Item %hd in Clef menu unrecognized!", item);
    }
}

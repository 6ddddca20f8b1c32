// Stand-ins for shell services whose code is not built yet: file-type
// registration and the braille translator, the
// music window's clicks, scroll bars, rulers and guide lines, the colours,
// and the handlers of the menus whose commands are not built. Each does the
// least start-up, the event loop and the lower layers rely on. The code
// that builds a service deletes its stand-in here; a real definition beside
// a stand-in fails the link.
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/music_window.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "toolbox/globals.h"

#include <QWidget>

int16_t register_file_types() { return 1; }
int16_t find_braille_translator() { return 0; }

// --- the palette ---
// There is no palette yet, so no place of its items is known.
bool palette_item_rect(int16_t, Rect *) { return false; }

// --- the music window ---
void content_click(EventRecord *) {}
void music_window_max_size(Rect *limits) { *limits = {80, 80, 32767, 32767}; }
void activate_scroll_bars(int16_t) {}
void remember_mouse_up(uint32_t, EventRecord *) {}
void remember_key_up(EventRecord *) {}
void track_ruler_marks(const Point *) {}
void ctrl_alt_hover() {}
void end_group_select(int16_t) {}

// There are no rulers, guide lines or scroll-bar controls to draw yet.
void draw_MusicWindow_controls(WindowPtr) {}
void draw_rulers(int16_t) {}
void draw_guides(int16_t) {}
void reset_music_scroll_bars() {}

Point music_content_origin(WindowPtr window)
{
    return window ? Point{window->portRect.left, window->portRect.top} : Point{0, 0};
}

// --- colours ---
int16_t node_color(Node) { return 0; }

// --- menu handlers ---
// The edit, page and context commands; voice, note, stem and playback
// commands; symbols, fonts, styles and brackets; the MIDI device menus.
// Each tells the user that the item chosen is not built yet, rather than
// doing nothing.
void do_edit_menu(int16_t item, int16_t) { report_not_built(EDIT_MENU, item); }
void do_context_menu(int16_t item) { report_not_built(CONTEXT_MENU, item); }
void do_page_menu(int16_t item) { report_not_built(PAGE_MENU, item); }
void do_voice_menu(int16_t item) { report_not_built(VOICE_MENU, item); }
void do_note_menu(int16_t item) { report_not_built(NOTE_MENU, item); }
void do_stem_menu(int16_t item) { report_not_built(STEM_MENU, item); }
void do_clef_menu(int16_t item) { report_not_built(SYMBOL_MENU, item); }
void do_hear_menu(int16_t item) { report_not_built(HEAR_MENU, item); }
void do_font_menu(int16_t item, int16_t) { report_not_built(FONT_MENU, item); }
void do_style_menu(int16_t item, int16_t) { report_not_built(STYLE_MENU, item); }
void do_modify_menu(int16_t item) { report_not_built(MODIFY_MENU, item); }
void do_shift_menu(int16_t item) { report_not_built(SHIFT_MENU, item); }
void do_tabstring_menu(int16_t item) { report_not_built(TABSTRING_MENU, item); }
void do_slur_menu(int16_t item) { report_not_built(SLUR_MENU, item); }
void do_tie_menu(int16_t item) { report_not_built(TIE_MENU, item); }
void do_midi_input_menu(int16_t item) { report_not_built(MIDI_INPUT_MENU, item); }
void do_midi_output_menu(int16_t item) { report_not_built(MIDI_OUTPUT_MENU, item); }
void do_duplicate_menu(int16_t item) { report_not_built(DUPLICATE_MENU, item); }
void do_bracket_menu(int16_t item) { report_not_built(BRACKET_MENU, item); }

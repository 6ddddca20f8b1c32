// Stand-ins for the menu handlers whose commands are not built yet (the
// edit, page and context commands; voice, note, stem and playback
// commands; symbols, fonts, styles and brackets; the MIDI device menus).
// Each accepts its item and does nothing, silently: the enabling pass greys
// what cannot run, and a report per choice would only repeat that. The code
// that builds a menu's commands defines the handler and deletes its
// stand-in here.
#include "shell/menu_dispatch.h"

__attribute__((weak)) void do_edit_menu(int16_t, int16_t) {}
__attribute__((weak)) void do_context_menu(int16_t) {}
__attribute__((weak)) void do_page_menu(int16_t) {}
__attribute__((weak)) void do_voice_menu(int16_t) {}
__attribute__((weak)) void do_note_menu(int16_t) {}
__attribute__((weak)) void do_stem_menu(int16_t) {}
__attribute__((weak)) void do_clef_menu(int16_t) {}
__attribute__((weak)) void do_hear_menu(int16_t) {}
__attribute__((weak)) void do_font_menu(int16_t, int16_t) {}
__attribute__((weak)) void do_style_menu(int16_t, int16_t) {}
__attribute__((weak)) void do_modify_menu(int16_t) {}
__attribute__((weak)) void do_shift_menu(int16_t) {}
__attribute__((weak)) void do_clear_menu(int16_t) {}
__attribute__((weak)) void do_tabstring_menu(int16_t) {}
__attribute__((weak)) void do_slur_menu(int16_t) {}
__attribute__((weak)) void do_tie_menu(int16_t) {}
__attribute__((weak)) void do_midi_input_menu(int16_t) {}
__attribute__((weak)) void do_midi_output_menu(int16_t) {}
__attribute__((weak)) void do_duplicate_menu(int16_t) {}
__attribute__((weak)) void do_bracket_menu(int16_t) {}

// The device lists come from the MIDI services of the toolbox; until they
// exist there are no devices.
__attribute__((weak)) std::vector<std::string> midi_input_device_names() { return {}; }
__attribute__((weak)) std::vector<std::string> midi_output_device_names() { return {}; }

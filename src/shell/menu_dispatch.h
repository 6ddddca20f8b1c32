#pragma once
// One path for every menu command: mouse choices, bound Ctrl-letter keys,
// the built-in keys and the program's own calls all reach the handler of
// the command's menu through do_menu_item.
#include <cstdint>

#include "shell/menu_bar.h"

// Mode of the event loop and the key rules; dialogs pass their own.
constexpr int16_t LOOP_MODE = 'v';

void do_menu_item(int16_t menu, int16_t item, int16_t mode);
// The handlers, one per menu.
void do_file_menu(int16_t item);
void do_edit_menu(int16_t item, int16_t mode);
void do_context_menu(int16_t item);
void do_page_menu(int16_t item);
void do_voice_menu(int16_t item);
void do_note_menu(int16_t item);
void do_stem_menu(int16_t item);
void do_clef_menu(int16_t item);
void do_hear_menu(int16_t item);
void do_font_menu(int16_t item, int16_t mode);
void do_style_menu(int16_t item, int16_t mode);
// Style's Bold (1), Italic (2) and Underline (4): the face bit is added when
// clear and removed when set.
void toggle_style_bit(int16_t bit, int16_t mode);
void do_modify_menu(int16_t item);
void do_shift_menu(int16_t item);
void do_clear_menu(int16_t item);
void do_tabstring_menu(int16_t item);
void do_slur_menu(int16_t item);
void do_tie_menu(int16_t item);
void do_midi_input_menu(int16_t item);
void do_midi_output_menu(int16_t item);
void do_duplicate_menu(int16_t item);
void do_bracket_menu(int16_t item);

// The handler table do_menu_item calls through, by menu number ([0]
// unused). Tests swap entries to see which handler a command reaches.
using MenuHandler = void (*)(int16_t item, int16_t mode);
extern MenuHandler menu_handlers[MENU_COUNT + 1];

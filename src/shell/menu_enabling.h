#pragma once
// The menu enabling pass (adjust_menus, declared with the shell services)
// and what it keeps between passes.
#include <cstdint>

// Which titles of the bar are active: -1 until the first pass, 0 after a
// pass for the Control Keys dialog, 1 to 7 by the program's state (1 a
// system window in front, 2 no piece, 3 recording, 4 Parameters dialog,
// 5 music, 6 text, 7 line or curve annotations).
extern int16_t menu_bar_state;

// Lists the piece's notation contexts as the Context menu's items after item
// 5, each choosing its context.
void build_context_menu();
// The marks of note entry, voice highlighting and the keyboard shift, and,
// when from_selection, those the selected notes give the Note, Stem, Modify
// Slur and Modify Tie items (else those are cleared).
void set_note_marks(bool from_selection);
// Removes the check marks of the Note, Stem, Symbol and Hear menus.
void clear_menu_marks();
// Whether the item can be chosen: the answer of the last pass (false
// before the first pass of a new bar, and for separators).
bool menu_item_enabled(int16_t menu, int16_t item);
// Where the pass reads whether Shift is down (tests hold it here).
extern bool (*menu_shift_down)();
// The event loop's pass, run only when something it reads may have changed
// since the last one: an idle program does not recompute its menus.
void adjust_menus_if_changed();

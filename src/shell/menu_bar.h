#pragma once
// The menu bar: the 22 menus, their item strings, the Ctrl-letter labels of
// the user's bindings, and the counts the enabling pass and the handlers
// read. A command is a pair (menu, item); its command id is menu x 256 +
// item, items counted from 1 with separators included.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/menu_items.h"
#include "toolbox/menus.h"

enum : int16_t {
    APPLE_MENU = 1,
    FILE_MENU = 2,
    EDIT_MENU = 3,
    CONTEXT_MENU = 4,
    PAGE_MENU = 5,
    VOICE_MENU = 6,
    NOTE_MENU = 7,
    STEM_MENU = 8,
    SYMBOL_MENU = 9,
    HEAR_MENU = 10,
    FONT_MENU = 11,
    STYLE_MENU = 12,
    MODIFY_MENU = 13,
    SHIFT_MENU = 14,
    CLEAR_MENU = 15,
    TABSTRING_MENU = 16,
    SLUR_MENU = 17,
    TIE_MENU = 18,
    MIDI_INPUT_MENU = 19,
    MIDI_OUTPUT_MENU = 20,
    DUPLICATE_MENU = 21,
    BRACKET_MENU = 22,
    MENU_COUNT = 22,
};

constexpr int16_t command_id(int16_t menu, int16_t item) { return int16_t(menu * 256 + item); }

// The submenu marker a hierarchical item carries.
constexpr char SUBMENU_MARK = 27;

// One menu as the program's data spell it. Static menus are complete in
// `items`; the Context, Font and MIDI device menus get their further items
// when the bar is built (or, for contexts, on every enabling pass).
struct MenuSpec {
    int16_t number;
    const char *title;
    const char *items; // item-string notation: ';' between items, "(-" a separator, "/X" a Ctrl label
    int16_t parent;      // menu holding this one as a hierarchical item, 0 none
    int16_t parent_item; // that item's number
};

// The menus in the order the bar is built (menu 1 first). Index by
// position, not by number.
extern const MenuSpec menu_specs[MENU_COUNT];
const MenuSpec &menu_spec(int16_t menu);

// The File menu's items from "Launch ..." on: with the translator found the
// launch item comes first and About and Exit move down by one.
const char *file_menu_tail(bool translator_found);

// File menu numbers that move with the translator.
int16_t file_about_item(bool translator_found);
int16_t file_exit_item(bool translator_found);
// The command ids the frame sends for its own About and Exit.
constexpr int16_t FRAME_ABOUT_ITEM = 50, FRAME_EXIT_ITEM = 51;

// Point sizes of the Font menu's first six items.
extern const int16_t font_point_sizes[6];
// Font items are capped so that "Fonts..." stays within item 255 (an item
// number above 255 would spill into the next menu's command ids).
constexpr int16_t FIRST_FONT_ITEM = font_item::FIRST_FONT;
constexpr int16_t MAX_FONT_ITEMS = 255 - 2 - (FIRST_FONT_ITEM - 1);

// Items the item-string notation makes of text (";" ends an item, a last
// ";" adds none).
int16_t count_menu_items(const char *items);

// State of the built bar.
extern MenuHandle menu_handles[MENU_COUNT + 1]; // by menu number; [0] unused
extern int16_t menu_item_counts[MENU_COUNT + 1]; // items of each menu when built
extern int16_t last_font_item;    // the Font menu's last font-name item
extern int16_t midi_input_count;  // input devices listed
extern int16_t midi_output_count; // output devices listed + 1 (the mapper)

// The MIDI devices' product names as the platform reports them, in device
// order.
std::vector<std::string> midi_input_device_names();
std::vector<std::string> midi_output_device_names();

// Whether a Ctrl-letter binding names an existing item (menu 1..22, item
// from 1 to the menu's end by `counts`).
bool binding_usable(int16_t menu, int16_t item, const int16_t counts[MENU_COUNT + 1]);

// Builds the bar once at start-up (after the preferences are read and the
// translator looked for): the menus, the device and font lists, and the
// Ctrl labels of the preferences' bindings; a binding that names no
// existing item is cleared.
void build_menus();

// Appends one item whose text is taken as it is, not as item-string
// notation (device and font names).
void append_literal_item(MenuHandle menu, const std::string &text);

// Rewrites an item's text with "\tCtrl+" and letter; returns the letter of
// the label it had (0 none). Letter 27 or -72 only reads the old letter.
int16_t set_menu_item_key_text(int16_t menu, int16_t item, int16_t letter);

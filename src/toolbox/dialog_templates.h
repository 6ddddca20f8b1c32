#pragma once
// Dialogs as data: each dialog of the program is a template (number, title,
// size and items), from which GetNewDialog and __Alert build the window.
// Item numbers are those the application reads; geometry is in pixels of
// the dialog's client area.
#include <cstddef>
#include <cstdint>
#include <span>

enum class ItemKind : uint8_t {
    push_button,   // item type 6
    check_box,     // 5
    radio_button,  // 6
    group_box,     // a titled frame around other items: 5
    static_text,   // 16; "^0".."^3" stand for the parameter texts
    edit_text,     // 16, or 144 when disabled
    list_box,      // 16; rows filled by the List Manager
    combo_box,     // 16; its entries are the text's lines
    user_item,     // 16; an area the application draws into
};

enum ItemStyle : uint8_t {
    item_plain = 0,
    item_disabled = 1,
    item_multi_line = 2,          // edit text of several lines
    item_multiple_selection = 4,  // list box: each click toggles a row
    item_three_state = 8,         // check box with an undecided state
    item_picture = 16,            // push button that shows what the application
                                  // draws in the dialog under it: only its
                                  // outline and its pressed state are its own
};

struct ItemBox {
    int16_t x, y, w, h;
};

struct DialogItemTemplate {
    int16_t number;  // -1: a label the application never addresses
    ItemKind kind;
    ItemBox box;
    const char *text;
    uint8_t style;
};

struct DialogTemplate {
    int16_t id;
    const char *title;  // "" for an untitled window
    int16_t width, height;
    int16_t default_item;  // answered by Return and Enter (0: none)
    int16_t cancel_item;   // answered by Escape and the close box (0: none)
    std::span<const DialogItemTemplate> items;

    const DialogItemTemplate *item(int16_t number) const;
};

// The template of dialog `id`; null when the program has none.
const DialogTemplate *find_dialog_template(int16_t id);
// Adds dialogs to those GetNewDialog and __Alert know; a table added later
// takes precedence for numbers it repeats; adding a table again changes
// nothing. The table must outlive its use.
void add_dialog_templates(std::span<const DialogTemplate> templates);

// Numbers of the program's dialogs.
enum : int16_t {
    NUMBER_DIALOG = 15946,
    SYSTEMS_DIALOG = 15339,
    ALIGN_BARS_DIALOG = 1000,
    PARAMETERS_DIALOG = 13001,
    INTERNAL_FIELDS_DIALOG = 26944,
    PRINT_PROGRESS_DIALOG = 21986,
};

// Builds the menu bar once at start-up from the item strings of
// menu_items.cpp, with the MIDI device lists, the installed fonts and the
// labels of the user's Ctrl-letter bindings.
#include "shell/menu_bar.h"

#include "shell/prefs.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "toolbox/fonts.h"
#include "toolbox/utility.h"

#include <QAction>
#include <QMenu>

#include <cstdio>
#include <cstring>
#include <string>

MenuHandle menu_handles[MENU_COUNT + 1];
int16_t menu_item_counts[MENU_COUNT + 1];
int16_t last_font_item = 0;
int16_t midi_input_count = 0;
int16_t midi_output_count = 0;

// Names from the platform go in as they are: through the item-string
// notation a ";" would split one device into two items (and item n would
// stop naming device n), a "/" would add a key label, a "(" grey it out.
void append_literal_item(MenuHandle menu, const std::string &text)
{
    __AppendMenu(menu, "-");
    SetItem(menu, CountMItems(menu), text.c_str());
}

namespace {

void append_device_items(MenuHandle menu, const std::vector<std::string> &names)
{
    for (const std::string &name : names)
        append_literal_item(menu, name);
}

void append_font_items(MenuHandle menu)
{
    char items[160] = "";
    for (int16_t size : font_point_sizes) {
        size_t used = std::strlen(items);
        std::snprintf(items + used, sizeof items - used, "%hd point;", size);
    }
    __AppendMenu(menu, items);
    __AppendMenu(menu, "&Point Size...;(-;");
    if (!option_key_down()) {
        AddResMenu(menu, four_cc("FONT"));
    } else {
        // Every installed font: capped, so that no item number passes 255
        // and spills into the next menu's command ids.
        int count = font_table_count();
        for (int i = 0; i < count && CountMItems(menu) < FIRST_FONT_ITEM - 1 + MAX_FONT_ITEMS; ++i)
            append_literal_item(menu, font_table_face(i));
    }
    last_font_item = CountMItems(menu);
    __AppendMenu(menu, "(-;&Fonts...;");
}

void fill_menu(const MenuSpec &entry, MenuHandle menu)
{
    switch (entry.number) {
    case FILE_MENU:
        __AppendMenu(menu, entry.items);
        __AppendMenu(menu, file_menu_tail(braille_translator_present));
        break;
    case MIDI_INPUT_MENU: {
        std::vector<std::string> names = midi_input_device_names();
        append_device_items(menu, names);
        midi_input_count = int16_t(names.size());
        break;
    }
    case MIDI_OUTPUT_MENU: {
        __AppendMenu(menu, entry.items);
        std::vector<std::string> names = midi_output_device_names();
        append_device_items(menu, names);
        midi_output_count = int16_t(names.size() + 1);
        break;
    }
    case FONT_MENU:
        append_font_items(menu);
        break;
    default:
        if (entry.items[0])
            __AppendMenu(menu, entry.items);
    }
}

// An item that opens a submenu has no command of its own to bind a key to.
bool opens_submenu(int16_t menu, int16_t item)
{
    const QAction *action = menu_item_action(menu_handles[menu], item);
    return action && action->menu();
}

} // namespace

void build_menus()
{
    for (const MenuSpec &entry : menu_specs) {
        MenuHandle menu = NewMenu(entry.number, entry.title);
        menu_handles[entry.number] = menu;
        fill_menu(entry, menu);
        if (entry.parent) {
            SetItemMark(menu_handles[entry.parent], entry.parent_item, SUBMENU_MARK);
            __InsertMenu(menu, -1);
        } else {
            __InsertMenu(menu, 0);
        }
    }
    for (int16_t m = 1; m <= MENU_COUNT; ++m)
        menu_item_counts[m] = CountMItems(menu_handles[m]);
    for (int i = 0; i < 26; ++i) {
        CtrlLetterBinding &b = prefs.command_keys[i];
        if (binding_usable(b.menu, b.item, menu_item_counts) && !opens_submenu(b.menu, b.item))
            set_menu_item_key_text(b.menu, b.item, int16_t('A' + i));
        else if (b.menu != 0 || b.item != 0) {
            note_corrected_pref(("Commands ^" + std::string(1, char('A' + i))).c_str());
            b = CtrlLetterBinding{0, 0};
        }
    }
}

int16_t set_menu_item_key_text(int16_t menu, int16_t item, int16_t letter)
{
    if (menu < 1 || menu > MENU_COUNT)
        return 0;
    QAction *action = menu_item_action(menu_handles[menu], item);
    if (!action)
        return 0;
    QByteArray label = action->text().toLatin1();
    char old = MenuAcceleratorString(label.constData(), 0, nullptr);
    if (letter == 27 || letter == -72)
        return int16_t(old);
    char out[256];
    MenuAcceleratorString(label.constData(), char(letter), out);
    action->setText(QString::fromLatin1(out));
    return int16_t(old);
}

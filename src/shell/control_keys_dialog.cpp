// The Control Keys dialog: the user types a letter and then chooses a menu
// item, which the letter then runs. Every item of the bar can be chosen
// while the dialog is up. Ctrl+letter bindings (the command-key table) are
// kept in the settings file; "Use Control Key" binds Ctrl+Alt+letter for
// this run of the program only.
#include "shell/control_keys_dialog.h"

#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/prefs.h"
#include "shell/shell_services.h"
#include "toolbox/controls.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/globals.h"
#include "toolbox/menus.h"

#include <QAction>
#include <QString>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

enum : int16_t { CK_CANCEL = 2, CK_LETTER = 3, CK_USE_CONTROL = 6 };
constexpr int16_t CONTROL_KEYS_MODE = -22;

using K = ItemKind;
constexpr DialogItemTemplate control_keys_items[] = {
    {-1, K::static_text, {14, 10, 330, 40}, "Type a letter, then choose the menu item it is to run:", item_plain},
    {CK_LETTER, K::edit_text, {14, 54, 60, 24}, "", item_plain},
    {CK_USE_CONTROL, K::check_box, {90, 54, 200, 24}, "Use Control Key", item_plain},
    {CK_CANCEL, K::push_button, {264, 92, 80, 26}, "Cancel", item_plain},
    // Present only so that a menu choice ends the modal pass; never seen.
    {special_menu_item, K::static_text, {14, 600, 80, 20}, "menu special", item_plain},
};
constexpr DialogTemplate control_keys_dialogs[] = {
    {CONTROL_KEYS_DIALOG, "Control Keys", 358, 130, 0, CK_CANCEL, control_keys_items},
};

void add_templates_once()
{
    add_dialog_templates(control_keys_dialogs);
}

bool fixed_command_letter(char letter) { return std::strchr("SXCV", letter) != nullptr; }

bool bound(const CtrlLetterBinding &b) { return b.menu != 0 || b.item != 0; }

// The letter of an item's "Ctrl+Alt+" label, 0 when it has none.
char control_label(int16_t menu, int16_t item)
{
    QAction *action = menu >= 1 && menu <= MENU_COUNT ? menu_item_action(menu_handles[menu], item) : nullptr;
    if (!action)
        return 0;
    QString label = action->text().section('\t', 1);
    return label.size() == 10 && label.startsWith("Ctrl+Alt+") ? char(label[9].toLatin1()) : 0;
}

void set_control_label(int16_t menu, int16_t item, char letter)
{
    if (menu < 1 || menu > MENU_COUNT)
        return;
    QAction *action = menu_item_action(menu_handles[menu], item);
    if (!action)
        return;
    QString text = action->text().section('\t', 0, 0);
    if (letter)
        text += QString("\tCtrl+Alt+") + QChar::fromLatin1(letter);
    action->setText(text);
}

// Removes whatever key label the item shows, with the binding behind it.
// False when the item's Ctrl key is one that cannot change.
bool free_item_key(int16_t menu, int16_t item)
{
    if (char c = control_label(menu, item)) {
        prefs.control_keys[c - 'A'] = CtrlLetterBinding{0, 0};
        set_control_label(menu, item, 0);
    }
    int16_t letter = set_menu_item_key_text(menu, item, 27);
    if (!letter)
        return true;
    CtrlLetterBinding &entry = prefs.command_keys[letter - 'A'];
    if (!bound(entry) || fixed_command_letter(char(letter))) {
        report_error(2, "You cannot change Command-%c!", char(letter));
        return false;
    }
    entry = CtrlLetterBinding{0, 0};
    set_menu_item_key_text(menu, item, 0);
    return true;
}

// The binding of the letter to the menu item; false when the dialog goes on.
bool bind_letter(const char *typed, bool use_control, int16_t menu, int16_t item)
{
    size_t length = std::strlen(typed);
    if (length > 1 || (length == 1 && !std::isalpha(static_cast<unsigned char>(typed[0])))) {
        report_error(2, "You must type one letter (a-z), or type nothing at all.");
        return false;
    }
    char letter = length ? char(std::toupper(static_cast<unsigned char>(typed[0]))) : 0;
    if (use_control && (letter == 'H' || letter == 'C')) {
        report_error(2, "Control-H and Control-C cannot be used.");
        return false;
    }
    if (!free_item_key(menu, item))
        return false;
    if (!letter)
        return true;
    CtrlLetterBinding *table = use_control ? prefs.control_keys : prefs.command_keys;
    CtrlLetterBinding &entry = table[letter - 'A'];
    if (bound(entry)) {
        if (!use_control && (entry.item == 0 || fixed_command_letter(letter))) {
            report_error(2, "Command-%c cannot be changed.", letter);
            return false;
        }
        if (use_control)
            set_control_label(entry.menu, entry.item, 0);
        else
            set_menu_item_key_text(entry.menu, entry.item, 0);
    }
    entry = CtrlLetterBinding{menu, item};
    if (use_control)
        set_control_label(menu, item, letter);
    else
        set_menu_item_key_text(menu, item, letter);
    return true;
}

} // namespace

void control_keys_dialog()
{
    add_templates_once();
    save_cursor();
    DialogPtr dialog = GetNewDialog(CONTROL_KEYS_DIALOG, nullptr, nullptr);
    if (!dialog) {
        restore_cursor();
        return;
    }
    adjust_menus(CONTROL_KEYS_MODE);
    auto check_box = reinterpret_cast<ControlHandle>(get_item_handle(dialog, CK_USE_CONTROL));
    SetCtlValue(check_box, 0);
    SelIText(dialog, CK_LETTER, 0, 32767);
    DrawDialog(dialog);
    for (bool open = true; open;) {
        set_cursor(ARROW_CURSOR);
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        switch (item) {
        case CK_USE_CONTROL: SetCtlValue(check_box, GetCtlValue(check_box) ? 0 : 1); break;
        case CK_CANCEL: open = false; break;
        case special_menu_item: {
            int32_t choice = MenuSelect(G->event.where);
            int16_t menu = int16_t(choice >> 16), chosen = int16_t(choice & 0xFFFF);
            if (menu < 1 || menu > MENU_COUNT)
                break;
            char typed[256] = {};
            GetIText(get_item_handle(dialog, CK_LETTER), typed, sizeof typed);
            open = !bind_letter(typed, GetCtlValue(check_box) != 0, menu, chosen);
            break;
        }
        case CK_LETTER: break;
        default: report_error(4, "Unexpected item returned from control keys dialog"); break;
        }
    }
    DisposeDialog(dialog);
    restore_cursor();
    adjust_menus(LOOP_MODE);
}

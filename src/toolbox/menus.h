#pragma once
// Menu Manager: the application's menus, built at run time from Mac item
// strings, live in the frame's menu bar. Each item carries its command
// identifier, menu number x 256 + item number (items counted from 1,
// separators included); a chosen item reaches the application as a
// mouse-down in the menu bar, which MenuSelect decodes.
#include "toolbox/pascal.h"
#include "toolbox/types.h"

class QAction;
class QMenu;

struct MenuInfo {
    QMenu *hMenu;  // the popup; none for the system menu
    int16_t menuID;
    int16_t menuWidth, menuHeight;
    int32_t menuProc;
    int32_t enableFlags;  // bit n: item n enabled (bit 0: the title), items 0 to 31
    char menuData[2048];  // the title
};
using MenuPtr = MenuInfo *;
using MenuHandle = MenuInfo **;

// The title of the system menu: the one-character string holding this byte.
constexpr char appleMark = 0x14;

MenuHandle NewMenu(int16_t menuID, MacString title);
void __AppendMenu(MenuHandle menu, MacString items);
void AddResMenu(MenuHandle menu, OSType type);
void __InsertMenu(MenuHandle menu, int16_t beforeID);
// The item's text without its key label; text must hold 256 characters.
void GetItem(MenuHandle menu, int16_t item, char *text);
void SetItem(MenuHandle menu, int16_t item, MacString text);
// 0 unchecked, 'x' checked, '?' checked with the gray (mixed) mark.
void GetItemMark(MenuHandle menu, int16_t item, int16_t *mark);
// Attaches the most recently created menu to the item as its submenu.
void SetItemMark(MenuHandle menu, int16_t item, int16_t mark);
void HiliteMenu(int16_t menuID);
// Both return menu x 65536 + item, 0 for none.
int32_t MenuSelect(Point pt);
// Whether Shift was held when the menu bar was clicked: from the click
// until the bar's menus close, and for the command chosen from them (its
// mouse-down in the menu bar carries Shift in its modifiers).
Boolean menu_bar_clicked_with_shift();
int32_t MenuKey(int16_t ch);

// Item state, as the menu enabling pass sets it on every loop pass. Item 0
// stands for the menu's title in the bar.
void EnableItem(MenuHandle menu, int16_t item);
void DisableItem(MenuHandle menu, int16_t item);
void CheckItem(MenuHandle menu, int16_t item, Boolean checked);
// Whether the item's check shows as the gray mark of a mixed selection.
void SetItemGrayCheck(MenuHandle menu, int16_t item, Boolean gray);
int16_t CountMItems(MenuHandle menu);
void DelMenuItem(MenuHandle menu, int16_t item);
void DrawMenuBar();

// Internal to the layer and its tests.
MenuHandle new_menu_record();
void append_menu_item(MenuHandle menu, const char *text);
// Forgets every menu built so far and takes the application's menus out of
// the bar (start-up).
void menus_reset();
// A menu of the bar opens; the first one of a click records the Shift state.
void menu_bar_menu_shown(bool shift);
// A menu of the bar closed: once none is open (after the chosen item's
// command is sent), the click is over.
void menu_bar_menu_hidden();
// The item at a position (from 1) of a menu; NULL when there is none.
QAction *menu_item_action(MenuHandle menu, int16_t item);
// The command identifier an item sends; 0 for none.
int menu_item_command(const QAction *action);

// Menu Manager over the frame's menu bar: popups, item strings, command
// identifiers and the keys that stand for items.
#include "toolbox/menus.h"

#include "toolbox/events.h"
#include "toolbox/fonts.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"
#include "toolbox/widgets.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int menu_ring_size = 32;
// An item number above this would run into the next menu's identifiers.
constexpr int max_items = 255;

MenuInfo menu_records[menu_ring_size];
MenuPtr menu_slots[menu_ring_size];
int ring_index = 0;

// Build state: the identifier and title of the most recent NewMenu, the menu
// most recently created, the system menu, the bar's insert position.
int16_t current_menu_id = 0;
MenuHandle last_created = nullptr;
MenuHandle apple_menu = nullptr;
int insert_position = 0;

// The click on the menu bar that opened the menus shown now.
bool bar_tracking = false, bar_click_shift = false;

bool any_bar_menu_visible()
{
    QMenuBar *bar = G->hMenuBar;
    if (!bar)
        return false;
    for (QAction *action : bar->actions())
        if (action->menu() && action->menu()->isVisible())
            return true;
    return false;
}

const char *const id_property = "vornCommand";
const char *const gray_property = "vornGrayCheck";

bool usable(MenuHandle menu)
{
    return menu && *menu && (*menu)->hMenu;
}

QString from_bytes(const char *s)
{
    return QString::fromLatin1(s);
}

// The text part of an item, without its key label.
std::string text_part(const QString &text)
{
    QByteArray bytes = text.toLatin1();
    std::string s(bytes.constData(), size_t(bytes.size()));
    size_t tab = s.find('\t');
    return tab == std::string::npos ? s : s.substr(0, tab);
}

// The character of a "\tCtrl+c" label at the end of an item's text; 0 for none.
char key_label(const QString &text)
{
    int tab = int(text.indexOf('\t'));
    if (tab < 0)
        return 0;
    QString label = text.mid(tab + 1);
    if (label.size() != 6 || !label.startsWith("Ctrl+"))
        return 0;
    return char(label[5].toLatin1());
}

// The gray check mark of a mixed selection: a check drawn in gray, so that
// it stands apart from the plain check mark.
const QIcon &gray_check_icon()
{
    static QIcon icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(128, 128, 128), 2.2));
        const QPointF stroke[] = {{3.5, 8.5}, {6.5, 11.5}, {12.5, 4.5}};
        p.drawPolyline(stroke, 3);
        return QIcon(pixmap);
    }();
    return icon;
}

void show_check(QAction *action)
{
    bool gray = action->property(gray_property).toBool() && action->isChecked();
    action->setIcon(gray ? gray_check_icon() : QIcon());
}

// The system menu's one item of the application's: "About Vorn...".
QAction *about_action()
{
    FrameWindow *frame = frame_window();
    return frame ? frame->aboutAction() : nullptr;
}

void set_enable_flag(MenuHandle menu, int16_t item, bool on)
{
    if (item < 0 || item > 31)
        return;
    if (on)
        (*menu)->enableFlags |= int32_t(1u << item);
    else
        (*menu)->enableFlags &= ~int32_t(1u << item);
}

void set_enabled(MenuHandle menu, int16_t item, bool on)
{
    if (!menu || !*menu)
        return;
    set_enable_flag(menu, item, on);
    if (menu == apple_menu) {
        if (QAction *about = about_action())
            about->setEnabled(on);
        return;
    }
    if (!usable(menu))
        return;
    QAction *action = item == 0 ? (*menu)->hMenu->menuAction() : menu_item_action(menu, item);
    if (action)
        action->setEnabled(on);
}

// The enabled item of the application's menus whose identifier is id.
QAction *enabled_item(int id)
{
    for (MenuInfo &record : menu_records) {
        if (!record.hMenu)
            continue;
        for (QAction *action : record.hMenu->actions())
            if (menu_item_command(action) == id)
                return action->isEnabled() ? action : nullptr;
    }
    return nullptr;
}

}  // namespace

QAction *menu_item_action(MenuHandle menu, int16_t item)
{
    if (!usable(menu) || item < 1)
        return nullptr;
    QList<QAction *> actions = (*menu)->hMenu->actions();
    return item <= actions.size() ? actions[item - 1] : nullptr;
}

int menu_item_command(const QAction *action)
{
    return action ? action->property(id_property).toInt() : 0;
}

MenuHandle new_menu_record()
{
    MenuPtr record = &menu_records[ring_index];
    menu_slots[ring_index] = record;
    MenuHandle handle = &menu_slots[ring_index];
    ring_index = (ring_index + 1) % menu_ring_size;
    return handle;
}

void menus_reset()
{
    // A menu leaves the bar and its parent menu when it is deleted.
    for (MenuInfo &record : menu_records) {
        delete record.hMenu;
        record = MenuInfo{};
    }
    ring_index = 0;
    current_menu_id = 0;
    last_created = apple_menu = nullptr;
    insert_position = 0;
}

MenuHandle NewMenu(int16_t menuID, MacString title)
{
    MenuHandle menu = new_menu_record();
    MenuPtr record = *menu;
    *record = MenuInfo{};
    record->menuID = menuID;
    record->enableFlags = -1;
    current_menu_id = menuID;
    if (title.text[0] == appleMark && title.text[1] == '\0') {
        // The system menu: the frame provides it with "About Vorn...".
        if (FrameWindow *frame = frame_window())
            frame->addAboutItem();
        apple_menu = menu;
        return menu;
    }
    ValidatePascalString(record->menuData, sizeof record->menuData, title);
    record->hMenu = new QMenu(from_bytes(record->menuData), G->hMenuBar);
    last_created = menu;
    return menu;
}

void append_menu_item(MenuHandle menu, const char *text)
{
    if (!usable(menu))
        return;
    QMenu *popup = (*menu)->hMenu;
    // Items are numbered by their place in their menu, so an item appended
    // later (or to an earlier menu) still gets its own menu's next number.
    int item = int(popup->actions().size()) + 1;
    if (item > max_items) {
        OutputMsg(nullptr, "__AppendMenu():\nA menu holds at most %d items; \"%s\" was not added.", max_items, text);
        return;
    }
    QAction *action;
    if (std::strncmp(text, "(-", 2) == 0) {
        action = popup->addSeparator();
    } else {
        bool disabled = text[0] == '(';
        action = popup->addAction(from_bytes(disabled ? text + 1 : text));
        action->setEnabled(!disabled);
    }
    int id = (*menu)->menuID * 256 + item;
    action->setProperty(id_property, id);
    QObject::connect(action, &QAction::triggered, action, [action, id] {
        // The application keeps the check marks itself: choosing an item
        // must not flip the mark its handler is about to read.
        if (action->isCheckable()) {
            QSignalBlocker block(action);
            action->setChecked(!action->isChecked());
        }
        frame_command(id);
    });
}

void __AppendMenu(MenuHandle menu, MacString items)
{
    if (!usable(menu) || menu == apple_menu)
        return;
    std::string all = items.text;
    std::string item;
    bool pending = false;
    for (size_t i = 0; i < all.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(all[i]);
        unsigned char next = i + 1 < all.size() ? static_cast<unsigned char>(all[i + 1]) : 0;
        if (c == ';') {
            append_menu_item(menu, item.c_str());
            item.clear();
            pending = false;
        } else if (c == '/' && std::isgraph(next) && next != ';') {
            // The Mac command-key mark: a label only, the key itself is the
            // application's to handle.
            item += "\tCtrl+";
            item += char(next);
            ++i;
            pending = true;
        } else if (c == '<') {
            ++i;  // a Mac style code and its letter
        } else {
            item += char(c);
            pending = true;
        }
    }
    if (pending)
        append_menu_item(menu, item.c_str());
}

void AddResMenu(MenuHandle menu, OSType type)
{
    if (type != four_cc("FONT"))
        return;
    int count = font_table_count();
    if (count == 0) {
        OutputMsg(nullptr, "AddResMenu():\nUnable to add 'FONT' resource.\nCall InitFonts() first.");
        return;
    }
    bool all = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
    for (int i = 0; i < count; ++i) {
        const char *face = font_table_face(i);
        int16_t number;
        if (all || font_name_to_number(face, &number))
            append_menu_item(menu, face);
    }
}

void __InsertMenu(MenuHandle menu, int16_t beforeID)
{
    if (!menu || menu == apple_menu || beforeID == -1)
        return;
    if (beforeID != 0)
        OutputMsg(nullptr, "__InsertMenu():\nSecond parameter must be 0 or -1.\n0 will be used.");
    QMenuBar *bar = G->hMenuBar;
    if (!usable(menu) || !bar)
        return;
    QMenu *popup = (*menu)->hMenu;
    popup->setTitle(from_bytes((*menu)->menuData));
    QList<QAction *> actions = bar->actions();
    QAction *before = insert_position < actions.size() ? actions[insert_position] : nullptr;
    bar->insertMenu(before, popup);
    ++insert_position;
    QObject::connect(popup, &QMenu::aboutToShow, popup, [] {
        menu_bar_menu_shown(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
    });
    QObject::connect(popup, &QMenu::aboutToHide, popup, [] { menu_bar_menu_hidden(); });
}

void menu_bar_menu_shown(bool shift)
{
    if (bar_tracking)
        return; // moving from one title to another is still the same click
    bar_tracking = true;
    bar_click_shift = shift;
}

void menu_bar_menu_hidden()
{
    // A chosen item hides its menu before it is triggered: the click lasts
    // until what is queued now has run, so the command still sees it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (!any_bar_menu_visible())
                bar_tracking = bar_click_shift = false;
        },
        Qt::QueuedConnection);
}

Boolean menu_bar_clicked_with_shift() { return bar_tracking && bar_click_shift; }

void GetItem(MenuHandle menu, int16_t item, char *text)
{
    text[0] = '\0';
    if (QAction *action = menu_item_action(menu, item)) {
        std::string part = text_part(action->text());
        std::snprintf(text, 256, "%s", part.c_str());
    }
    CtoPstr(text);
}

void SetItem(MenuHandle menu, int16_t item, MacString text)
{
    QAction *action = menu_item_action(menu, item);
    if (!action)
        return;
    char buffer[256];
    ValidatePascalString(buffer, sizeof buffer, text);
    QString replacement = from_bytes(buffer);
    // The item keeps its key label, unless the new text brings its own.
    char key = key_label(action->text());
    if (key && !replacement.contains('\t'))
        replacement += QString("\tCtrl+") + QChar::fromLatin1(key);
    else if (QString old = action->text().section('\t', 1); old.startsWith("Ctrl+Alt+") && !replacement.contains('\t'))
        replacement += "\t" + old;
    action->setText(replacement);
}

void GetItemMark(MenuHandle menu, int16_t item, int16_t *mark)
{
    QAction *action = menu_item_action(menu, item);
    if (!action || !action->isChecked())
        *mark = 0;
    else
        *mark = action->property(gray_property).toBool() ? '?' : 'x';
}

void SetItemMark(MenuHandle menu, int16_t item, int16_t)
{
    QAction *old = menu_item_action(menu, item);
    if (!old || !usable(last_created) || last_created == menu)
        return;
    QMenu *popup = (*menu)->hMenu;
    QMenu *submenu = (*last_created)->hMenu;
    submenu->setTitle(from_bytes((*last_created)->menuData));
    popup->insertMenu(old, submenu);
    popup->removeAction(old);
    old->deleteLater();
}

void HiliteMenu(int16_t menuID)
{
    // The bar highlights a title itself while its menu is open; what stays
    // for the layer is taking a highlight away.
    QMenuBar *bar = G->hMenuBar;
    if (menuID == 0 && bar && bar->activeAction()) {
        bool popupOpen = false;
        for (QAction *action : bar->actions())
            if (action->menu() && action->menu()->isVisible())
                popupOpen = true;
        if (!popupOpen)
            bar->setActiveAction(nullptr);
    }
}

int32_t MenuSelect(Point)
{
    if (G->msg.message != WM_COMMAND) {
        OutputMsg(nullptr, "MenuSelect():\nThe last message was not a WM_COMMAND.");
        return 0;
    }
    uintptr_t id = G->msg.wParam;
    return int32_t(((id >> 8) & 0xFF) << 16 | (id & 0xFF));
}

int32_t MenuKey(int16_t ch)
{
    // Page: Previous and Next Page on the bracket keys; Modify Playback
    // items on the digits.
    static const int16_t digit_items[10] = {12, 1, 2, 3, 5, 6, 7, 9, 10, 11};
    int key = ch & 0xFF;
    int menu = 0, item = 0;
    if (key == 0xDB || key == 0xDD) {
        menu = 5;
        item = key == 0xDB ? 1 : 2;
    } else if (key >= '0' && key <= '9') {
        menu = 13;
        item = digit_items[key - '0'];
    } else {
        return 0;
    }
    return enabled_item(menu * 256 + item) ? int32_t(menu) << 16 | item : 0;
}

void EnableItem(MenuHandle menu, int16_t item)
{
    set_enabled(menu, item, true);
}

void DisableItem(MenuHandle menu, int16_t item)
{
    set_enabled(menu, item, false);
}

void CheckItem(MenuHandle menu, int16_t item, Boolean checked)
{
    QAction *action = menu_item_action(menu, item);
    if (!action || action->isSeparator())
        return;
    // Only a checked item is checkable, so that unchecked items show no
    // empty check box.
    QSignalBlocker block(action);
    if (checked)
        action->setCheckable(true);
    action->setChecked(checked);
    if (!checked)
        action->setCheckable(false);
    show_check(action);
}

void SetItemGrayCheck(MenuHandle menu, int16_t item, Boolean gray)
{
    if (QAction *action = menu_item_action(menu, item)) {
        action->setProperty(gray_property, bool(gray));
        show_check(action);
    }
}

int16_t CountMItems(MenuHandle menu)
{
    return usable(menu) ? int16_t((*menu)->hMenu->actions().size()) : 0;
}

void DelMenuItem(MenuHandle menu, int16_t item)
{
    if (QAction *action = menu_item_action(menu, item)) {
        (*menu)->hMenu->removeAction(action);
        action->deleteLater();
    }
}

void DrawMenuBar()
{
    if (G->hMenuBar)
        G->hMenuBar->update();
}

char MenuAcceleratorString(const char *label, char letter, char *out)
{
    if (!label || !label[0]) {
        if (out)
            out[0] = '\0';
        return 0;
    }
    size_t length = std::strcspn(label, "\t");
    std::string part(label, length);
    char found = 0;
    if (label[length] == '\t' && std::strncmp(label + length + 1, "Ctrl+", 5) == 0) {
        char c = label[length + 6];
        // "Ctrl+Alt+X" is another key: its 'A' is no letter of a Ctrl key.
        if (c >= 'A' && c <= 'Z' && label[length + 7] == '\0')
            found = c;
    }
    if (out) {
        if (letter)
            std::snprintf(out, 256, "%s\tCtrl+%c", part.c_str(), letter);
        else
            std::snprintf(out, 256, "%s", part.c_str());
    }
    return found;
}

/*
 * Builds menus through the toolbox calls and checks them from both ends: the Qt actions they
 * become, and the events and return values the application gets back. An item is known by the
 * identifier menu * 256 + item, counted from 1 with separators included. Triggering an action
 * queues a command under that number, which take() fetches and MenuSelect turns back into menu and
 * item. Menus are shared state looked up by number, so they are cleared around each test.
 */
#include "toolbox_session.h"

#include "toolbox/fonts.h"
#include "toolbox/menus.h"
#include "toolbox/widgets.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <string>
#include <vector>

namespace {

class MenusTest : public ToolboxSession {
protected:
    void SetUp() override
    {
        // The base set-up comes first here and its tear-down last below, so that menus_reset runs
        // inside a live session both times.
        ToolboxSession::SetUp();
        menus_reset();
    }
    void TearDown() override
    {
        menus_reset();
        ToolboxSession::TearDown();
    }

    // The items of a menu as texts; "-" for a separator.
    static std::vector<std::string> texts(MenuHandle menu)
    {
        std::vector<std::string> out;
        // The dash keeps a separator apart from an item whose text is empty, which "a;;b"
        // produces.
        for (QAction *a : (*menu)->hMenu->actions())
            out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return out;
    }
    static std::vector<QString> bar_titles()
    {
        std::vector<QString> out;
        for (QAction *a : G->hMenuBar->actions())
            out.push_back(a->text());
        return out;
    }
    MenuHandle make_menu(int16_t id, MacString title, MacString items)
    {
        // The menu is not in the bar until __InsertMenu is called, yet its items can already be
        // looked up. In a _p literal the leading p does not reach the label: "p&Undo"_p gives
        // "&Undo".
        MenuHandle menu = NewMenu(id, title);
        __AppendMenu(menu, items);
        return menu;
    }
};

TEST_F(MenusTest, EditMenuItemString)
{
    MenuHandle edit = make_menu(3, "p&Edit"_p, "p&Undo;&Redo;(-;Cut/X;Copy/C;Paste/V;Clear;"_p);
    ASSERT_EQ(CountMItems(edit), 7) << "the final ; adds no eighth item";
    EXPECT_EQ(texts(edit), (std::vector<std::string>{"&Undo", "&Redo", "-", "Cut\tCtrl+X", "Copy\tCtrl+C",
                                                      "Paste\tCtrl+V", "Clear"}));
    // The separator takes a number as well, so the seven identifiers run from 769 to 775 without a
    // gap.
    for (int16_t item = 1; item <= 7; ++item)
        EXPECT_EQ(menu_item_command(menu_item_action(edit, item)), 3 * 256 + item) << "item " << item;
    char text[256];
    GetItem(edit, 4, text);
    EXPECT_STREQ(text, "Cut");
    // The buffer still holds "Cut", so the empty result shows that a separator's text is written,
    // not skipped.
    GetItem(edit, 3, text);
    EXPECT_STREQ(text, "");
}

TEST_F(MenusTest, ItemStringNotation)
{
    // An opening parenthesis disables an item, and style marks such as <B are dropped. A slash
    // becomes a key label only with a key right after it: at the end or before a space it stays
    // text.
    struct Case {
        const char *items;
        std::vector<std::string> texts;
        std::vector<bool> enabled;
    } cases[] = {
        {"(Grey;Plain", {"Grey", "Plain"}, {false, true}},
        {"Bold<B;<IItalic", {"Bold", "Italic"}, {true, true}},
        {"Previous Page/[;Next Page/];Tempo/0", {"Previous Page\tCtrl+[", "Next Page\tCtrl+]", "Tempo\tCtrl+0"},
         {true, true, true}},
        {"Half/;A/ B", {"Half/", "A/ B"}, {true, true}},
        {"a;;b", {"a", "", "b"}, {true, true, true}},
        {"", {}, {}},
    };
    // Each case gets a menu number of its own, 30 to 35, so no case adds to another's items.
    int16_t id = 30;
    for (const Case &c : cases) {
        MenuHandle menu = make_menu(id++, "Test", c.items);
        EXPECT_EQ(texts(menu), c.texts) << c.items;
        for (size_t i = 0; i < c.enabled.size() && i < c.texts.size(); ++i)
            EXPECT_EQ(menu_item_action(menu, int16_t(i + 1))->isEnabled(), c.enabled[i]) << c.items << " " << i;
    }
}

TEST_F(MenusTest, MenusGoIntoTheBarBeforeTheWindowMenu)
{
    // This menu never shows in the bar, even after __InsertMenu, and its items are not kept: the
    // count below is 0.
    MenuHandle apple = make_menu(1, "\x14", "pAbout Vorn...;(-"_p);
    MenuHandle file = make_menu(2, "p&File"_p, "&New...;&Open...");
    __InsertMenu(apple, 0);
    __InsertMenu(file, 0);
    MenuHandle edit = make_menu(3, "p&Edit"_p, "&Undo");
    // A position of 7 is reported but does not stop the insertion, so Edit still appears in the
    // bar.
    __InsertMenu(edit, 7);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "__InsertMenu():\nSecond parameter must be 0 or -1.\n0 will be used.");
    MenuHandle sub = make_menu(15, "Clear", "All");
    // With -1 the menu stays out of the bar, which is why Clear is missing from the titles.
    __InsertMenu(sub, -1);
    EXPECT_EQ(bar_titles(), (std::vector<QString>{"&File", "&Edit", "&Window"}));

    // An item appended to an earlier menu later numbers within that menu.
    __AppendMenu(file, "&Close");
    // File's third item is 515 although Edit and Clear were made in between, as numbers depend on
    // the menu and not on the order of creation.
    EXPECT_EQ(menu_item_command(menu_item_action(file, 3)), 2 * 256 + 3);

    // The system menu: the layer's own "About Vorn..." (File item 50).
    EXPECT_EQ(CountMItems(apple), 0);
    QAction *about = frame_window()->aboutAction();
    ASSERT_NE(about, nullptr);
    about->trigger();
    auto events = take();
    ASSERT_EQ(events.size(), 1u);
    // 562 is 2 * 256 + 50.
    EXPECT_EQ(events[0].msg.wParam, 562u);
    EXPECT_EQ(events[0].msg.lParam, 0x10000);
    // Disabling the system menu as a whole reaches the frame's own About action, which is then
    // enabled again because it belongs to the frame.
    DisableItem(apple, 0);
    EXPECT_FALSE(about->isEnabled());
    EnableItem(apple, 0);
}

TEST_F(MenusTest, ChosenItemArrivesAsMouseDownInTheMenuBar)
{
    MenuHandle edit = make_menu(3, "p&Edit"_p, "p&Undo;&Redo;(-;Cut/X;Copy/C"_p);
    __InsertMenu(edit, 0);
    menu_item_action(edit, 5)->trigger();
    auto events = take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event.what, mouseDown);
    // A menu choice carries the frame's record, as a click in the frame would, so the
    // application's usual mouse-down path handles it.
    EXPECT_EQ(events[0].event.message, reinterpret_cast<uintptr_t>(record_of(G->hwndFrame)));
    WindowPtr window;
    EXPECT_EQ(__FindWindow(G->event.where, &window), inMenuBar);
    // The menu is in the high word and the item in the low word. Cut is item 4 and Copy item 5,
    // since the separator counts.
    EXPECT_EQ(MenuSelect(G->event.where), (3 << 16) | 5);

    // The choice is read from the last message and not from the point: the same point now gives 0
    // and a report. MenuSelect must therefore run before another message is fetched.
    G->msg.message = WM_LBUTTONDOWN;
    EXPECT_EQ(MenuSelect(G->event.where), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "MenuSelect():\nThe last message was not a WM_COMMAND.");
}

TEST_F(MenusTest, MenuKeyForBracketsAndDigits)
{
    make_menu(5, "p&Page"_p, "Previous Page;Next Page;Go To Page...");
    // The separators are items 4 and 8, so digits and item numbers drift apart: '4' is item 5, '7'
    // is item 9, '9' is item 11 and '0' closes the list as item 12.
    MenuHandle playback = make_menu(13, "Modify Playback", "1;2;3;(-;5;6;7;(-;9;10;11;12");
    // The argument is a key code, so 0xDB finds the bracket key's item while the character '['
    // finds none. Bits above the low byte are ignored: 0x1DB acts as 0xDB.
    struct Case {
        int16_t ch;
        int32_t result;
    } cases[] = {
        {0xDB, (5 << 16) | 1}, {0xDD, (5 << 16) | 2}, {0x1DB, (5 << 16) | 1}, {'0', (13 << 16) | 12},
        {'1', (13 << 16) | 1}, {'4', (13 << 16) | 5}, {'7', (13 << 16) | 9}, {'9', (13 << 16) | 11},
        {'A', 0},              {'[', 0},              {0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MenuKey(c.ch), c.result) << "key " << c.ch;

    DisableItem(playback, 5);
    EXPECT_EQ(MenuKey('4'), 0) << "only while the item is enabled";
    EnableItem(playback, 5);
    EXPECT_EQ(MenuKey('4'), (13 << 16) | 5);
}

TEST_F(MenusTest, SetItemKeepsTheKeyLabel)
{
    MenuHandle edit = make_menu(3, "p&Edit"_p, "Cut/X;Clear;Page/[");
    // Only the part before the tab is replaced, so "Cut\tCtrl+X" becomes "Cut Notes\tCtrl+X". A
    // label without a key, such as Clear, gains no tab.
    SetItem(edit, 1, "pCut Notes"_p);
    EXPECT_EQ(menu_item_action(edit, 1)->text(), "Cut Notes\tCtrl+X");
    EXPECT_EQ(menu_item_command(menu_item_action(edit, 1)), 3 * 256 + 1) << "the identifier stays";
    char text[256];
    GetItem(edit, 1, text);
    EXPECT_STREQ(text, "Cut Notes");
    SetItem(edit, 3, "Turn Page");
    EXPECT_EQ(menu_item_action(edit, 3)->text(), "Turn Page\tCtrl+[");
    SetItem(edit, 2, "Erase");
    EXPECT_EQ(menu_item_action(edit, 2)->text(), "Erase");
    // A new label replaces the old one instead of joining it.
    SetItem(edit, 1, "Cut\tCtrl+K");
    EXPECT_EQ(menu_item_action(edit, 1)->text(), "Cut\tCtrl+K");
}

TEST_F(MenusTest, EnableAndCheckStatesShowOnTheActions)
{
    MenuHandle note = make_menu(7, "p&Note"_p, "Accent;Staccato;Hidden");
    __InsertMenu(note, 0);
    // The pointer is kept through the whole test, so each call has to change this action in place
    // instead of making a new one.
    QAction *staccato = menu_item_action(note, 2);
    // Starts at a value that is none of the expected marks, so a call that wrote nothing would
    // show.
    int16_t mark = -1;

    DisableItem(note, 2);
    EXPECT_FALSE(staccato->isEnabled());
    EnableItem(note, 2);
    EXPECT_TRUE(staccato->isEnabled());
    DisableItem(note, 0);
    EXPECT_FALSE((*note)->hMenu->menuAction()->isEnabled()) << "item 0 is the title in the bar";

    CheckItem(note, 2, true);
    EXPECT_TRUE(staccato->isChecked());
    GetItemMark(note, 2, &mark);
    EXPECT_EQ(mark, 'x');
    SetItemGrayCheck(note, 2, true);
    GetItemMark(note, 2, &mark);
    EXPECT_EQ(mark, '?') << "a mixed selection reads as checked";
    EXPECT_FALSE(staccato->icon().isNull()) << "and shows its own mark";

    // Choosing the item leaves the mark for its handler to read.
    staccato->trigger();
    // Qt flips a checkable action when it is triggered, so the mark has to be put back before the
    // handler reads it.
    EXPECT_TRUE(staccato->isChecked());

    CheckItem(note, 2, false);
    GetItemMark(note, 2, &mark);
    EXPECT_EQ(mark, 0);
    // Without a mark the action is no longer checkable, so choosing it cannot make Qt add a check.
    EXPECT_FALSE(staccato->isCheckable());
    EXPECT_TRUE(staccato->icon().isNull());
    GetItemMark(note, 3, &mark);
    EXPECT_EQ(mark, 0);
}

TEST_F(MenusTest, SubmenuAndItemRemoval)
{
    MenuHandle hear = make_menu(10, "p&Hear"_p, "Hear;(-;Tuning...;Dynamic Levels...;Default Playback;Modify Playback");
    MenuHandle playback = make_menu(13, "Modify &Playback", "Tempo;Velocity");
    // The mark here is the number of the menu to hang under item 6, so menu 13 has to exist first.
    // Its title then replaces the item's label.
    SetItemMark(hear, 6, 13);
    ASSERT_EQ(CountMItems(hear), 6);
    QAction *item = menu_item_action(hear, 6);
    EXPECT_EQ(item->menu(), (*playback)->hMenu);
    EXPECT_EQ(item->text(), "Modify &Playback");
    EXPECT_EQ(menu_item_command(menu_item_action(playback, 2)), 13 * 256 + 2);

    // The Context menu's rebuild: items from 4 on go, new ones follow.
    MenuHandle context = make_menu(4, "Context", "New;Edit;(-;First;Second");
    // The higher item goes first. Deleting 4 first would move Second down to 4 and leave no item
    // 5.
    DelMenuItem(context, 5);
    DelMenuItem(context, 4);
    __AppendMenu(context, "Other");
    EXPECT_EQ(CountMItems(context), 4);
    // The appended item takes over the freed number 4 and with it the identifier 1028.
    EXPECT_EQ(menu_item_command(menu_item_action(context, 4)), 4 * 256 + 4);
}

TEST_F(MenusTest, RingOfThirtyTwoRecords)
{
    // Records are reused in turn, so a handle holds its menu only until 32 more have been made.
    // The loop adds 31 to this one, and the call after it comes round again.
    MenuHandle first = new_menu_record();
    std::vector<MenuHandle> handles{first};
    for (int i = 1; i < 32; ++i) {
        handles.push_back(new_menu_record());
        EXPECT_NE(handles.back(), first);
        EXPECT_NE(*handles.back(), *first);
    }
    EXPECT_EQ(new_menu_record(), first) << "the 33rd record is the first again";
}

TEST_F(MenusTest, MenuAcceleratorString)
{
    // The result is the letter the label had, and the second argument is the one to put in its
    // place, with 0 removing the key. A bracket is no letter and gives 0, and an empty label stays
    // empty even when a letter is given.
    struct Case {
        const char *label;
        char letter;
        char result;
        const char *out;
    } cases[] = {
        {"Cut\tCtrl+X", 0, 'X', "Cut"},
        {"Cut\tCtrl+X", 'K', 'X', "Cut\tCtrl+K"},
        {"Clear", 'L', 0, "Clear\tCtrl+L"},
        {"Page\tCtrl+[", 0, 0, "Page"},
        {"", 'A', 0, ""},
    };
    for (const Case &c : cases) {
        // Filled beforehand, so that the empty label's case shows the output really being cleared.
        char out[256] = "junk";
        EXPECT_EQ(MenuAcceleratorString(c.label, c.letter, out), c.result) << c.label;
        EXPECT_STREQ(out, c.out) << c.label;
        // The output may be null when just the letter is wanted.
        EXPECT_EQ(MenuAcceleratorString(c.label, c.letter, nullptr), c.result);
    }
}

TEST_F(MenusTest, FontMenuListsTheKnownFaces)
{
    // The program's music font is one of the faces with a fixed number.
    QFontDatabase::addApplicationFont(qEnvironmentVariable("VORN_SOURCE_DIR") + "/fonts/VOSK.TTF");
    // Runs after the font has been registered, so that the table can list it.
    InitFonts();
    ASSERT_GT(font_table_count(), 0);
    MenuHandle font = make_menu(11, "Font", "10 point;12 point;(-");
    AddResMenu(font, four_cc("FONT"));
    ASSERT_GE(CountMItems(font), 4);
    // Three items were there before the faces: two sizes and a separator. Faces therefore begin at
    // item 4, with identifier 2820.
    EXPECT_LT(CountMItems(font) - 3, font_table_count()) << "only the faces the layer knows by number";
    for (int16_t item = 4; item <= CountMItems(font); ++item) {
        char face[256];
        GetItem(font, item, face);
        int16_t number;
        EXPECT_TRUE(font_name_to_number(face, &number)) << face;
        EXPECT_EQ(menu_item_command(menu_item_action(font, item)), 11 * 256 + item);
    }
    int16_t before = CountMItems(font);
    AddResMenu(font, four_cc("DRVR"));
    // A resource type other than fonts adds nothing and reports nothing.
    EXPECT_EQ(CountMItems(font), before);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MenusTest, ItemNumbersStopAt255)
{
    MenuHandle font = NewMenu(11, "Font");
    for (int i = 0; i < 256; ++i)
        append_menu_item(font, "Face");
    // Item 255 is 11 * 256 + 255 = 3071, and the next would be 3072, which is 12 * 256. The
    // refused item accounts for the single message.
    EXPECT_EQ(CountMItems(font), 255) << "a 256th item would take menu 12's first identifier";
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(MenusTest, WindowMenuListsTheDocumentWindows)
{
    WindowPtr a = open_window("Alpha");
    WindowPtr b = open_window("Beta");
    auto *area = static_cast<QMdiArea *>(G->hwndMDIClient);
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(b->hwnd->parentWidget()));
    QMenu *windows = frame_window()->windowMenu();
    // The window list is filled in when the menu is about to open, so the signal is sent by hand
    // before the actions are read.
    emit windows->aboutToShow();
    QStringList listed;
    // The menu holds other commands too, and an ampersand followed by a digit picks out the window
    // entries.
    for (QAction *action : windows->actions())
        if (action->text().startsWith('&') && action->text()[1].isDigit())
            listed << action->text() + (action->isChecked() ? "*" : "");
    EXPECT_EQ(listed, QStringList({"&1 Alpha", "&2 Beta*"}));

    frame_command(cmdFirstChild);
    EXPECT_EQ(area->activeSubWindow()->widget(), a->hwnd);
    // Drops the events that switching windows produced, so that the count after Close All starts
    // from nothing.
    take();

    // Next and previous window are keys of the document area.
    QStringList keys;
    for (QShortcut *shortcut : area->findChildren<QShortcut *>(Qt::FindDirectChildrenOnly)) {
        keys << shortcut->key().toString();
        EXPECT_EQ(shortcut->context(), Qt::WidgetWithChildrenShortcut);
    }
    // Sorted, so the check does not depend on the order in which the shortcuts were created.
    keys.sort();
    EXPECT_EQ(keys, QStringList({"Ctrl+F6", "Ctrl+Shift+F6"}));

    // Close All: the application's Close (File item 5) once per window.
    frame_command(cmdCloseAll);
    auto events = take();
    // Two windows are open, so two commands numbered 2 * 256 + 5 = 517 arrive, leaving the closing
    // itself to the application.
    ASSERT_EQ(events.size(), 2u);
    for (const ReceivedEvent &e : events)
        EXPECT_EQ(e.msg.wParam, 517u);
}

}  // namespace

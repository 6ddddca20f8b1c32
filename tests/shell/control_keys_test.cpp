// The Control Keys dialog: a typed letter and then a menu choice bind the
// letter to that item; what cannot be bound is refused with the dialog
// left open; every item can be chosen while the dialog is up.
#include <gtest/gtest.h>

#include <QAction>

#include <string>

#include "shell/control_keys_dialog.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_enabling.h"
#include "shell/prefs.h"
#include "support/dialog_driver.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"
#include "toolbox/events.h"
#include "toolbox/menus.h"

namespace {

// Drives the Control Keys dialog with queued steps: a letter, perhaps the Control option, then a
// menu choice, which is what completes the binding or brings the refusal. Bindings live in two
// tables in prefs, indexed by letter minus 'A', and the menus show them as text after a tab. The
// tests compare those tables, the item texts and the command that shortcut_for_key finds for a key
// press, since all three have to agree. A refused choice leaves the dialog up, so such a script
// has to end with Cancel.
enum : int16_t { CANCEL = 2, LETTER = 3, USE_CONTROL = 6 };

// Gives each test the default preferences and freshly built menus, so expectations such as
// Command-S on Save do not depend on stored settings or on an earlier test.
class ControlKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(start_frame_without_views());
        saved = prefs;
        prefs = default_prefs_record();
        // Must follow the change of prefs, because building the menus reads the bindings from
        // there.
        rebuild_test_menus();
        events_started = true;
    }
    void TearDown() override
    {
        prefs = saved;
        menus_reset();
    }
    // Returns a step that triggers the item as a user would. The action is looked up and tested
    // for being enabled when the step runs, because the menus change state while the dialog is up.
    static DialogDriver::Step choose(int16_t menu, int16_t item)
    {
        return [menu, item] {
            QAction *action = menu_item_action(menu_handles[menu], item);
            ASSERT_NE(action, nullptr);
            ASSERT_TRUE(action->isEnabled()) << "every item can be chosen";
            action->trigger();
        };
    }
    // The text includes the key label, so a tab in it means the item has a key. An item that does
    // not exist gives an empty string.
    static std::string item_text(int16_t menu, int16_t item)
    {
        QAction *action = menu_item_action(menu_handles[menu], item);
        return action ? action->text().toStdString() : std::string();
    }
    ReportCapture reports;
    Prefs saved;
};

TEST_F(ControlKeysTest, RefusalsKeepTheDialogOpen)
{
    // The last two rows cover both directions of the fixed key: the letter S cannot go to another
    // item, and Save cannot take another letter.
    struct Case {
        const char *typed;
        bool control;
        int16_t menu, item;
        const char *message;
    } cases[] = {
        {"ab", false, EDIT_MENU, edit_item::OPTIONS, "You must type one letter (a-z), or type nothing at all."},
        {"7", false, EDIT_MENU, edit_item::OPTIONS, "You must type one letter (a-z), or type nothing at all."},
        {"c", true, EDIT_MENU, edit_item::OPTIONS, "Control-H and Control-C cannot be used."},
        {"s", false, EDIT_MENU, edit_item::OPTIONS, "Command-S cannot be changed."},
        {"k", false, FILE_MENU, file_item::SAVE, "You cannot change Command-S!"},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so the count of one report below belongs to this case alone.
        reports.reports.clear();
        DialogDriver driver;
        driver.type(LETTER, c.typed);
        // Queued ahead of the menu choice, since the choice is judged with the option as it stands
        // at that moment.
        if (c.control)
            driver.click(USE_CONTROL);
        driver.then(choose(c.menu, c.item))
            .then([] { EXPECT_NE(DialogDriver::front(), nullptr) << "still open"; })
            .click(CANCEL);
        control_keys_dialog();
        EXPECT_EQ(driver.pending(), 0u) << c.typed;
        ASSERT_EQ(reports.reports.size(), 1u) << c.typed;
        EXPECT_EQ(reports.reports[0].message, c.message) << c.typed;
    }
    // Checked after all five refusals, so none of them may have altered the binding on its way to
    // the message.
    EXPECT_EQ(prefs.command_keys['S' - 'A'].menu, FILE_MENU) << "Command-S stays on Save";
    EXPECT_EQ(prefs.command_keys['S' - 'A'].item, file_item::SAVE);
    EXPECT_EQ(item_text(FILE_MENU, file_item::SAVE), "&Save\tCtrl+S");
}

// A settings file may bind a letter to an item that opens a submenu: that
// item has no command of its own, and the binding is dropped as one to an
// item that does not exist is.
TEST_F(ControlKeysTest, ABindingToASubmenuIsDropped)
{
    prefs.command_keys['K' - 'A'] = {EDIT_MENU, edit_item::CLEAR};
    prefs.command_keys['L' - 'A'] = {EDIT_MENU, edit_item::DUPLICATE};
    prefs.command_keys['Q' - 'A'] = {EDIT_MENU, edit_item::OPTIONS};
    // The rebuild does the dropping and writes it back to prefs: K and L end with menu 0 and item
    // 0. Q, bound to an ordinary item, shows that valid bindings survive.
    rebuild_test_menus();
    for (char c : {'K', 'L'}) {
        EXPECT_EQ(prefs.command_keys[c - 'A'].menu, 0) << c;
        EXPECT_EQ(prefs.command_keys[c - 'A'].item, 0) << c;
    }
    EXPECT_EQ(prefs.command_keys['Q' - 'A'].item, edit_item::OPTIONS);
    // The bindings are dropped silently, without a message to the user.
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(ControlKeysTest, ANewBindingIsShownAndRunsItsItem)
{
    DialogDriver driver;
    driver.type(LETTER, "q")
        .then([] {
            EXPECT_EQ(menu_bar_state, 0) << "the menus are in their Control Keys state";
            EXPECT_TRUE(menu_item_enabled(FILE_MENU, file_item::REVERT));
        })
        .then(choose(EDIT_MENU, edit_item::OPTIONS));
    control_keys_dialog();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(DialogDriver::front(), nullptr);
    EXPECT_TRUE(reports.reports.empty());
    EXPECT_NE(item_text(EDIT_MENU, edit_item::OPTIONS).find("\tCtrl+Q"), std::string::npos);
    EXPECT_NE(menu_bar_state, 0) << "the menus are back in their ordinary state";

    // Goes past the label to the key itself: Q with cmdKey, shown as Ctrl in the menu, must lead
    // to the command of the chosen item.
    ToolboxMsg key{};
    key.message = WM_KEYDOWN;
    key.wParam = 'Q';
    int32_t id = 0;
    ASSERT_EQ(shortcut_for_key(key, cmdKey, nullptr, &id), SHORTCUT_COMMAND);
    EXPECT_EQ(id, command_id(EDIT_MENU, edit_item::OPTIONS));

    // Moving J (Control Keys) to another item takes its label along.
    DialogDriver again;
    again.type(LETTER, "J").then(choose(FILE_MENU, file_item::PRINT_SETUP));
    control_keys_dialog();
    EXPECT_EQ(item_text(EDIT_MENU, edit_item::CONTROL_KEYS).find('\t'), std::string::npos);
    EXPECT_NE(item_text(FILE_MENU, file_item::PRINT_SETUP).find("\tCtrl+J"), std::string::npos);

    // Nothing typed: the item loses its key.
    DialogDriver clear;
    // With the letter field left empty, the choice clears the item's binding: both the label and
    // entry 16 of the table, 'Q' - 'A', are emptied.
    clear.then(choose(EDIT_MENU, edit_item::OPTIONS));
    control_keys_dialog();
    EXPECT_EQ(item_text(EDIT_MENU, edit_item::OPTIONS).find('\t'), std::string::npos);
    EXPECT_EQ(prefs.command_keys['Q' - 'A'].menu, 0);
}

TEST_F(ControlKeysTest, AControlKeyBindingIsCtrlAltAndNotStored)
{
    DialogDriver driver;
    driver.type(LETTER, "m").click(USE_CONTROL).then(choose(PAGE_MENU, page_item::GO_TO_BAR));
    control_keys_dialog();
    EXPECT_NE(item_text(PAGE_MENU, page_item::GO_TO_BAR).find("\tCtrl+Alt+M"), std::string::npos);
    // Control bindings have their own table, so M can serve two items: entry 12 here and entry 12
    // of command_keys.
    EXPECT_EQ(prefs.control_keys['M' - 'A'].item, page_item::GO_TO_BAR);

    ToolboxMsg key{};
    key.message = WM_KEYDOWN;
    key.wParam = 'M';
    int32_t id = 0;
    // The modifiers decide which table counts. With optionKey added M runs Go To Bar; with cmdKey
    // alone it still runs another command.
    ASSERT_EQ(shortcut_for_key(key, cmdKey | optionKey, nullptr, &id), SHORTCUT_COMMAND);
    EXPECT_EQ(id, command_id(PAGE_MENU, page_item::GO_TO_BAR));
    ASSERT_EQ(shortcut_for_key(key, cmdKey, nullptr, &id), SHORTCUT_COMMAND);
    EXPECT_NE(id, command_id(PAGE_MENU, page_item::GO_TO_BAR)) << "Ctrl+M keeps its own item";
    // The text "Ctrl+Alt+M" begins with the same characters as "Ctrl+A", so comparing only the
    // start of a label would confuse the two.
    EXPECT_EQ(set_menu_item_key_text(PAGE_MENU, page_item::GO_TO_BAR, 27), 0)
        << "a Ctrl+Alt label is no Ctrl+A label";
}

} // namespace

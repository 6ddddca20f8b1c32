// The menu enabling pass with no document open and with a piece open.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <set>
#include <string>
#include <utility>

#include "model/changed_flags.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_enabling.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "shell/views.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"
#include "toolbox/menus.h"

namespace {

using Item = std::pair<int, int>;

// Each test starts from a frame without views and freshly built menus, and a test that needs a
// piece opens it itself. TearDown takes things down in the reverse order: views, then menus, then
// the base fixture.
class MenuEnablingTest : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use the
        // menu handles without checking them. TearDown still runs.
        ASSERT_TRUE(start_frame_without_views());
        rebuild_test_menus();
    }
    void TearDown() override
    {
        close_all_views_unsaved();
        menus_reset();
        ReaderTest::TearDown();
    }
    // Every enabled item of menus 2 to 22.
    static std::set<Item> enabled_items()
    {
        std::set<Item> on;
        for (int menu = FILE_MENU; menu <= MENU_COUNT; ++menu)
            for (int item = 1; item <= CountMItems(menu_handles[menu]); ++item) {
                // Item numbers are positions that count separators too, so a separator uses up a
                // number but is left out of the set. A null action is skipped as well.
                QAction *a = menu_item_action(menu_handles[menu], int16_t(item));
                if (a && !a->isSeparator() && a->isEnabled())
                    on.insert({menu, item});
            }
        return on;
    }
    // The title has an action of its own in the menu bar, with an enabled state separate from
    // those of the items below it.
    static bool title_enabled(int menu) { return (*menu_handles[menu])->hMenu->menuAction()->isEnabled(); }
};

// The whole set is compared, so an item wrongly enabled fails the test just as one wrongly greyed
// does.
TEST_F(MenuEnablingTest, WithNoDocumentOnlyTheCommandsThatNeedNoneAreEnabled)
{
    adjust_menus(LOOP_MODE);
    std::set<Item> expected = {{FILE_MENU, 1}, {FILE_MENU, 2}, {FILE_MENU, 3}, {FILE_MENU, 18}, {FILE_MENU, 19},
                               {EDIT_MENU, 17}, {EDIT_MENU, 18}, {HEAR_MENU, 11}, {HEAR_MENU, 13}, {HEAR_MENU, 14}};
    // The lengths of these three menus are read at run time, so the expectation holds however many
    // entries each has.
    for (int menu : {SHIFT_MENU, MIDI_INPUT_MENU, MIDI_OUTPUT_MENU})
        for (int item = 1; item <= CountMItems(menu_handles[menu]); ++item)
            if (!menu_item_action(menu_handles[menu], int16_t(item))->isSeparator())
                expected.insert({menu, item});
    EXPECT_EQ(enabled_items(), expected);
    EXPECT_EQ(menu_bar_state, 2);
    EXPECT_TRUE(title_enabled(FILE_MENU));
    EXPECT_TRUE(title_enabled(EDIT_MENU));
    for (int menu = CONTEXT_MENU; menu <= STYLE_MENU; ++menu)
        EXPECT_FALSE(title_enabled(menu)) << menu;
    EXPECT_FALSE(key_permissions.close_box);
    // The lookup must agree with the actions read above: File item 2 is in the expected set and
    // item 7 is not.
    EXPECT_TRUE(menu_item_enabled(FILE_MENU, 2));
    EXPECT_FALSE(menu_item_enabled(FILE_MENU, 7));
}

TEST_F(MenuEnablingTest, WithAPieceOpenTheFileCommandsFollowTheReformatState)
{
    FileHeader h;
    h.voices = 2;
    DocumentBytes doc(h);
    doc.voice("Flute").voice("Oboe");
    ASSERT_EQ(open_document_window(doc, "menus.vrn"), 1);
    // A pending reformat would grey File items 1, 2, 5, 7 and 15, as the end of this test shows,
    // so the first half needs the flag at 0.
    ASSERT_EQ(PARTIALLY_FORMATTED, 0);

    adjust_menus(LOOP_MODE);
    EXPECT_EQ(menu_bar_state, 5);
    for (int item : {1, 2, 3, 5, 7, 8, 13, 15, 18, 19})
        EXPECT_TRUE(menu_item_enabled(FILE_MENU, int16_t(item))) << item;
    EXPECT_FALSE(menu_item_enabled(FILE_MENU, 11)) << "Revert needs a change";
    EXPECT_TRUE(key_permissions.close_box);
    EXPECT_TRUE(menu_item_enabled(EDIT_MENU, 19));
    EXPECT_FALSE(menu_item_enabled(EDIT_MENU, 1)) << "nothing to undo";
    EXPECT_TRUE(title_enabled(PAGE_MENU));
    EXPECT_FALSE(title_enabled(FONT_MENU));
    // The Context menu lists the piece's contexts, the current one checked.
    ASSERT_EQ(CountMItems(menu_handles[CONTEXT_MENU]), 5 + context_count);
    // Five entries stand before the contexts, so item 6 is the first context.
    EXPECT_TRUE(menu_item_action(menu_handles[CONTEXT_MENU], 6)->isChecked());

    // While a reformat is pending nothing that needs the page up to date runs.
    PARTIALLY_FORMATTED = 1;
    // Setting the flag does not touch the menus by itself; the pass has to run again to read it.
    adjust_menus(LOOP_MODE);
    for (int item : {1, 2, 5, 7, 15})
        EXPECT_FALSE(menu_item_enabled(FILE_MENU, int16_t(item))) << item;
    EXPECT_TRUE(menu_item_enabled(FILE_MENU, 19)) << "Exit";
    // The flag is global and would outlast the test.
    PARTIALLY_FORMATTED = 0;
}

} // namespace

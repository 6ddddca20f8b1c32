// The File menu as a user meets it: new pieces, Save As, Revert (with and
// without a readable disk copy, and refused beside a second window), Close
// and Exit with their save questions; then every menu's unknown items.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/header.h"
#include "editing/editing_services.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/shell_services.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/reader_fixture.h"
#include "support/round_trip.h"
#include "support/test_frame.h"
#include "support/internal_reports.h"
#include "toolbox/events.h"
#include "toolbox/files.h"
#include "toolbox/menus.h"
#include "toolbox/scrap.h"

namespace {

// The save dialog answers with this path; empty: Cancel.
std::string chosen_path;
bool choose_path(const SFDialogRequest &, char *path, size_t size)
{
    if (chosen_path.empty() || chosen_path.size() >= size)
        return false;
    std::memcpy(path, chosen_path.c_str(), chosen_path.size() + 1);
    return true;
}

enum : int16_t { YES = 1, CANCEL = 2, NO = 3 }; // the Yes/No/Cancel buttons
enum : int16_t { CONTINUE = 1, CANCEL_REALLY = 2 };

class FileMenuTest : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        rebuild_test_menus();
        reports.reports.clear();
        questions.clear();
        answers.clear();
        saved_runner_ = sf_dialog_runner;
        sf_dialog_runner = choose_path;
        chosen_path.clear();
        // Extend Line To Here tells how to use it only with no line drawn
        // before.
        current_anno = previous_anno = NIL;
    }
    void TearDown() override
    {
        sf_dialog_runner = saved_runner_;
        tick_count_source = nullptr;
        close_all_views_unsaved();
        ReaderTest::TearDown();
    }
    // A saved piece, open in the current window, with the context name
    // changed since the save.
    std::string saved_then_changed(const char *name)
    {
        new_piece();
        std::string path = scratch_path(name) + ".vrn";
        std::filesystem::remove(path);
        chosen_path = path;
        do_file_menu(file_item::SAVE_AS);
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(OrlanDirty, 0);
        std::strcpy(ncontext_name[1], "Changed");
        OrlanDirty = 1;
        return path;
    }
    int reported_at(int level) const
    {
        int n = 0;
        for (const Report &r : reports.reports)
            n += r.level == level;
        return n;
    }
    // File > New with the New Piece dialog answered by OK, when it comes.
    static void new_piece()
    {
        DialogDriver answer;
        answer.click(1);
        do_file_menu(file_item::NEW);
    }
    SFDialogRunner saved_runner_ = nullptr;
};

TEST_F(FileMenuTest, RevertReadsTheDiskCopyBackAndCancelKeepsTheChanges)
{
    std::string path = saved_then_changed("revert");
    answers = {CANCEL_REALLY};
    do_file_menu(file_item::REVERT);
    EXPECT_STREQ(ncontext_name[1], "Changed");
    EXPECT_EQ(OrlanDirty, 1);

    answers = {CONTINUE};
    questions.clear();
    do_file_menu(file_item::REVERT);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Reverting to the disk copy will throw away all changes made to '" + path +
                                "' since the last Save.");
    EXPECT_STRNE(ncontext_name[1], "Changed");
    EXPECT_EQ(OrlanDirty, 0);
    EXPECT_EQ(count_views(), 1);
    EXPECT_STREQ(document_spec.name, path.c_str());
    EXPECT_EQ(voice_count, 2);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

TEST_F(FileMenuTest, RevertKeepsTheChangedWindowWhenTheDiskCopyCannotBeRead)
{
    std::string path = saved_then_changed("revert-gone");
    std::filesystem::remove(path);
    answers = {CONTINUE};
    do_file_menu(file_item::REVERT);
    EXPECT_EQ(count_views(), 1);
    EXPECT_GE(current_view_index, 0);
    EXPECT_STREQ(ncontext_name[1], "Changed") << "the changes are all the user has left";
    EXPECT_EQ(OrlanDirty, 1);
    EXPECT_STREQ(document_spec.name, path.c_str());
    EXPECT_EQ(voice_count, 2);
    EXPECT_TRUE(reports.contains("could not be read, so this window keeps its changes"));

    // The window still saves to its file.
    do_file_menu(file_item::SAVE);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(FileMenuTest, RevertIsRefusedWhileASecondWindowShowsThePiece)
{
    std::string path = saved_then_changed("revert-two");
    ASSERT_EQ(deactivate_view(), 1);
    std::snprintf(document_spec.name, sizeof document_spec.name, "%s", path.c_str());
    document_spec.vRefNum = 0;
    ASSERT_EQ(open_view(0), 1);
    ASSERT_EQ(count_views(), 2);
    do_file_menu(file_item::REVERT);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(reports.contains(
        "You must close (without saving) the other windows on this piece before you can Revert!"));
    EXPECT_STREQ(ncontext_name[1], "Changed");
    EXPECT_EQ(count_views(), 2);
}

TEST_F(FileMenuTest, NewAskedToCloseTheCurrentWindowAndCloseWithItsSaveQuestion)
{
    new_piece();
    ASSERT_EQ(count_views(), 1);
    EXPECT_TRUE(questions.empty()) << "nothing was open to close";
    do_file_menu(file_item::REVERT);
    EXPECT_TRUE(questions.empty()) << "a new piece has no disk copy to revert to";
    EXPECT_EQ(count_views(), 1);

    // No keeps the first window open behind the new one; Cancel makes none.
    answers = {NO};
    new_piece();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Close 'New Piece' window?");
    EXPECT_EQ(count_views(), 2);
    answers = {CANCEL};
    new_piece();
    EXPECT_EQ(count_views(), 2);

    // Close: Cancel at the save question keeps the window, No closes it.
    answers = {CANCEL};
    do_file_menu(file_item::CLOSE);
    EXPECT_EQ(count_views(), 2);
    answers = {NO};
    do_file_menu(file_item::CLOSE);
    EXPECT_EQ(count_views(), 1);
    EXPECT_GE(current_view_index, 0) << "the window left is activated";
}

TEST_F(FileMenuTest, OpenTakesTheFileFromTheDialogAndCancelLeavesTheWindows)
{
    std::string path = saved_then_changed("open-me");
    OrlanDirty = 0;
    close_all_views_unsaved();
    chosen_path.clear();
    do_file_menu(file_item::OPEN);
    EXPECT_EQ(count_views(), 0);
    chosen_path = path;
    do_file_menu(file_item::OPEN);
    ASSERT_EQ(count_views(), 1);
    EXPECT_STREQ(document_spec.name, path.c_str());
    EXPECT_EQ(voice_count, 2);
}

TEST_F(FileMenuTest, ExitAsksForEveryChangedPieceAndStopsAtACancel)
{
    // Both pieces are made within one clock tick, as a fast machine makes
    // them: the second is still a piece of its own, not a second window on
    // the first.
    tick_count_source = [] { return uint32_t(5000); };
    new_piece();
    answers = {NO};
    new_piece();
    ASSERT_EQ(count_views(), 2);
    EXPECT_EQ(find_view_of_same_file(), nullptr);
    questions.clear();
    // The front piece: No closes it unsaved; the other: Cancel stops.
    answers = {NO, CANCEL};
    do_file_menu(file_exit_item(false));
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(count_views(), 1);
    EXPECT_GE(current_view_index, 0);
    EXPECT_EQ(OrlanDirty, 1);
}

TEST_F(FileMenuTest, ExitIsRefusedUntilTheDisplayIsUpToDate)
{
    new_piece();
    ASSERT_EQ(count_views(), 1);
    PARTIALLY_FORMATTED = 1;
    do_file_menu(file_exit_item(false));
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(reports.contains("You cannot Quit (or do many other operations) until the display is up to date."));
    EXPECT_EQ(count_views(), 1);
}

// Each menu reports an item it does not know as an internal error and
// leaves the piece as it was.
TEST_F(FileMenuTest, UnknownItemsAreInternalErrors)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    new_piece();
    OrlanDirty = 0;
    struct Case {
        int16_t menu, item;
        const char *message;
    };
    const Case unknown[] = {
        {FILE_MENU, 6, "Item 6 in File menu unrecognized!"},
        {EDIT_MENU, 3, "Item 3 in Edit menu unrecognized!"},
        {EDIT_MENU, edit_item::CLEAR, "Submenu error in the EDIT menu!"},
        {EDIT_MENU, edit_item::DUPLICATE, "Submenu error in the EDIT menu!"},
        {CLEAR_MENU, 4, "Item 4 in Clear submenu unrecognized!"},
        {DUPLICATE_MENU, 4, "Item 4 in Duplicate submenu unrecognized!"},
        {PAGE_MENU, 12, "Item 12 in Page menu unrecognized!"},
        {PAGE_MENU, 99, "Item 99 in Page menu unrecognized!"},
    };
    for (const Case &c : unknown) {
        reports.reports.clear();
        do_menu_item(c.menu, c.item, LOOP_MODE);
        ASSERT_EQ(reports.reports.size(), 1u) << c.message;
        EXPECT_EQ(reports.reports[0].level, 4) << c.message;
        EXPECT_EQ(reports.reports[0].message, c.message);
    }
    // Extend Line To Here with no line selected before says how to use it.
    reports.reports.clear();
    do_menu_item(EDIT_MENU, edit_item::EXTEND_LINE, LOOP_MODE);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 2);
    EXPECT_EQ(reports.reports[0].message.rfind("To create a line or hairpin across page turns or systems:", 0), 0u);
    EXPECT_EQ(OrlanDirty, 0);
}

// Cut, Copy and Paste go to the clipboard the state calls for: the marked
// rectangle, the music, or none at all.
TEST_F(FileMenuTest, CutCopyAndPasteChooseTheirClipboardByTheState)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    new_piece();
    struct Case {
        int16_t item;
        bool rectangle;
        int16_t paste;
        std::vector<std::string> messages;
    };
    // With nothing selected and an empty paste list the music commands
    // have nothing to do; a marked rectangle goes to the system clipboard
    // as our picture.
    const Case cases[] = {
        {edit_item::COPY, true, 0, {}},
        {edit_item::CUT, true, 0, {"Illegal operation on a rectangle (menu)"}},
        {edit_item::CUT, false, 0, {}},
        {edit_item::PASTE, false, 0, {"Paste confusion in menu."}},
        {edit_item::PASTE, false, 2, {}},
    };
    for (const Case &c : cases) {
        reports.reports.clear();
        marked_rect = c.rectangle ? Rect{10, 10, 100, 100} : Rect{};
        paste_type = c.paste;
        QGuiApplication::clipboard()->clear();
        do_edit_menu(c.item, LOOP_MODE);
        EXPECT_EQ(ScrapHoldsOurPicture(), c.rectangle) << "item " << c.item;
        std::vector<std::string> got;
        for (const Report &r : reports.reports)
            got.push_back(r.message);
        EXPECT_EQ(got, c.messages) << "item " << c.item;
    }
    marked_rect = Rect{};
    // The copies made above go with the clipboard, as the program drops it.
    clear_music_clipboard(0);
}

TEST_F(FileMenuTest, TheEditSwitchesToggleAndShowTheirChecks)
{
    new_piece();
    set_xmetaline(template_line_anno, 2);
    do_edit_menu(edit_item::ANY_ALT_CLICK, LOOP_MODE);
    EXPECT_EQ(allow_any_alt_click, 1);
    EXPECT_EQ(xmetaline(template_line_anno), 0u) << "the line template goes back to a plain line";
    set_xmetaline(template_line_anno, 2);
    do_edit_menu(edit_item::ANY_ALT_CLICK, LOOP_MODE);
    EXPECT_EQ(allow_any_alt_click, 0);
    EXPECT_EQ(xmetaline(template_line_anno), 2u) << "turning it off keeps the template";

    do_edit_menu(edit_item::DURATION_EDITS, LOOP_MODE);
    EXPECT_EQ(duration_edits, 1);
    adjust_menus(LOOP_MODE);
    int16_t mark = 0;
    GetItemMark(menu_handles[EDIT_MENU], edit_item::DURATION_EDITS, &mark);
    EXPECT_NE(mark, 0);
    GetItemMark(menu_handles[EDIT_MENU], edit_item::ANY_ALT_CLICK, &mark);
    EXPECT_EQ(mark, 0);
    do_edit_menu(edit_item::DURATION_EDITS, LOOP_MODE);
    EXPECT_EQ(duration_edits, 0);
}

} // namespace

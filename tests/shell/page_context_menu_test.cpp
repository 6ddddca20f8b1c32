// The Page and Context menus on a piece of three pages built in code:
// moving between pages and to a bar (with the save reminder where the page
// changes), page breaks freeing the histories, a voice without bar lines,
// and moving between notation contexts of different page sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "documents/header.h"
#include "engine/engine_services.h"
#include "engine/page_queries.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/prefs.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/window_fixture.h"
#include "toolbox/events.h"

namespace {

// These are button numbers of the save reminder, a question with three answers. The
// invisible-notes question further down has No as 2, which is CANCEL here, so that test queues
// bare numbers.
enum : int16_t { YES = 1, CANCEL = 2, NO = 3 };

const char change_pages[] = "Do you want to save your file now, before you change pages?";

// Starts each test with one window open, the save reminder off and the recorded questions, answers
// and reports emptied. A test that wants the reminder turns it on itself.
class PageMenuTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(open_window({"Old"}, "pages.vrn"));
        // The bar numbers expected in the tests count from 1, so the first number is set here and
        // not left to the file's options.
        set_option_word(1, OPT_FIRST_BAR_NUMBER, 1);
        // The preference is global and outlives the test, so TearDown puts this value back.
        saved_reminder_ = prefs.save_file_reminder;
        prefs.save_file_reminder = 0;
        questions.clear();
        answers.clear();
        reports.reports.clear();
    }
    void TearDown() override
    {
        prefs.save_file_reminder = saved_reminder_;
        WindowTest::TearDown();
    }
    // One voice: bars 1-2 and 3 on two systems of page 1, bars 4-5 on page
    // 2, bar 6 on page 3; each bar a whole note. Formatted at page 1.
    VoiceBuilder &three_pages()
    {
        VoiceBuilder &v = new_piece().voice("Flute", 0);
        rec(next(next(v.head())))[1] = 1;
        // With one note to a bar, notes[i] stands in bar i + 1: notes[2] is bar 3, alone on the
        // second system of page 1, and notes[3] opens page 2 with bar 4.
        v.note(1).bar().note(1).bar().system().note(1).bar().page();
        v.note(1).bar().note(1).bar().page();
        v.note(1).bar();
        // The two page() calls end pages 1 and 2; the mark on the end node closes the third, which
        // gives a page_count of 3.
        set_xendpage(v.end(), 1);
        show_page(1);
        return v;
    }
    // Looks at both undo lists. A list counts as empty when it has no head, or when its head is
    // also its tail, so a single remaining element is not taken for history.
    static bool histories_empty()
    {
        for (int list = 0; list < 2; ++list)
            if (undo_list_head[list] && undo_list_head[list] != undo_list_tail[list])
                return false;
        return true;
    }
    int16_t saved_reminder_ = 0;
};

TEST_F(PageMenuTest, PreviousNextAndGoToPageStayWithinThePiece)
{
    three_pages();
    ASSERT_EQ(page_count, 3);
    ASSERT_EQ(current_page, 1);
    // On the first page Previous has nowhere to go and must leave the page as it is, as Next must
    // on page 3 below.
    do_page_menu(page_item::PREVIOUS);
    EXPECT_EQ(current_page, 1);
    do_page_menu(page_item::NEXT);
    EXPECT_EQ(current_page, 2);
    ASSERT_NE(insertion_point, NIL) << "the insertion point starts the page";
    EXPECT_EQ(bar_number_at(insertion_point), 4);
    {
        DialogDriver driver;
        // The typing and the click are queued before the command, because the dialog opens and
        // closes inside do_page_menu.
        driver.type(NUMBER_FIELD, "3").click(NUMBER_OK);
        do_page_menu(page_item::GO_TO_PAGE);
    }
    EXPECT_EQ(current_page, 3);
    do_page_menu(page_item::NEXT);
    EXPECT_EQ(current_page, 3);
    do_page_menu(page_item::PREVIOUS);
    EXPECT_EQ(current_page, 2);
    EXPECT_TRUE(questions.empty()) << "the reminder is off";
}

// Cancel must keep the page, and No must change it without saving. The question depends on where
// the bar lies: bar 3 shares page 1 with the starting point, while bar 5 is on page 2.
TEST_F(PageMenuTest, TheSaveReminderGuardsPageChangesButNotABarOnThePageShown)
{
    VoiceBuilder &v = three_pages();
    prefs.save_file_reminder = 1;
    OrlanDirty = 1;
    answers = {CANCEL};
    do_page_menu(page_item::NEXT);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], change_pages);
    EXPECT_EQ(current_page, 1);

    // A bar on the page shown: no question, the insertion point moves.
    questions.clear();
    // Starts from bar 1, so that arriving at bar 3 shows a real move within the page.
    insertion_point = v.notes[0];
    {
        DialogDriver driver;
        driver.type(NUMBER_FIELD, "3").click(NUMBER_OK);
        do_page_menu(page_item::GO_TO_BAR);
    }
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(current_page, 1);
    ASSERT_NE(insertion_point, NIL);
    EXPECT_EQ(bar_number_at(insertion_point), 3);

    // A bar on another page asks; No goes there unsaved.
    answers = {NO};
    {
        DialogDriver driver;
        driver.type(NUMBER_FIELD, "5").click(NUMBER_OK);
        do_page_menu(page_item::GO_TO_BAR);
    }
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(current_page, 2);
    ASSERT_NE(insertion_point, NIL);
    EXPECT_EQ(bar_number_at(insertion_point), 5);
    // The piece still counts as changed, which shows that No did not save it on the way.
    EXPECT_EQ(OrlanDirty, 1);
}

TEST_F(PageMenuTest, GoToBarOffersBarOneInAVoiceWithoutBarLines)
{
    VoiceBuilder &v = new_piece().voice("Flute", 0);
    rec(next(next(v.head())))[1] = 1;
    v.note(3).note(3).note(3);
    set_xendpage(v.end(), 1);
    show_page(1);
    std::string initial;
    {
        DialogDriver driver;
        // Reads the number the dialog offers before the next step types over it.
        driver.then([&] { initial = DialogDriver::text(NUMBER_FIELD); })
            .type(NUMBER_FIELD, "1")
            .click(NUMBER_OK);
        do_page_menu(page_item::GO_TO_BAR);
        // Nothing pending means the dialog did open and took every step.
        EXPECT_EQ(driver.pending(), 0u);
    }
    EXPECT_EQ(initial, "1");
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
    ASSERT_NE(insertion_point, NIL);
    EXPECT_EQ(bar_number_at(insertion_point), 1);
}

TEST_F(PageMenuTest, PageBreaksAtTheInsertionPointFreeTheHistories)
{
    VoiceBuilder &v = three_pages();
    // A command in the history, so that freeing it shows.
    start_undo_group(1);
    modifyvc_with_undo(v.notes[0]);
    start_undo_group(1);
    // Without this check the test for empty histories after the split could pass with nothing
    // freed.
    ASSERT_FALSE(histories_empty());

    insertion_point = v.notes[2]; // the second system of page 1
    do_page_menu(page_item::SPLIT_PAGE);
    // Bar 3's system becomes a page of its own, so 3 pages become 4. The insertion point is
    // dropped too, which is why each later step sets it again.
    EXPECT_EQ(page_count, 4);
    EXPECT_EQ(insertion_point, NIL);
    EXPECT_TRUE(histories_empty());

    // On the first system nothing splits.
    insertion_point = v.notes[0];
    do_page_menu(page_item::SPLIT_PAGE);
    EXPECT_EQ(page_count, 4);

    // Page 1 takes page 2's system back.
    insertion_point = v.notes[0];
    do_page_menu(page_item::ADD_TO_NEXT_PAGE);
    EXPECT_EQ(page_count, 3);
    EXPECT_EQ(insertion_point, NIL);
}

TEST_F(PageMenuTest, InvisibleNotesAreFoundNamedAndRemovedOnYes)
{
    VoiceBuilder &shown_voice = new_piece().voice("Flute", 0);
    rec(next(next(shown_voice.head())))[1] = 1;
    shown_voice.note(1).bar().note(1).bar();
    VoiceBuilder &hidden = piece->voice("Oboe", 1);
    rec(next(next(hidden.head())))[1] = 1;
    // The staff of -1 takes effect between the two notes, so bar 1 prints and bar 2 does not; the
    // question must therefore name bar 2.
    hidden.note(1).bar().node(PRINT).context(1).with([](Node p) { set_xsstaff(p, -1); });
    hidden.note(1).bar();
    set_xendpage(shown_voice.end(), 1);
    set_xendpage(hidden.end(), 1);

    answers = {2}; // No: the notes stay
    do_clear_menu(clear_item::INVISIBLE_NOTES);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("The first occurrence of this on 'Oboe' may be around bar 2."), std::string::npos)
        << questions[0];
    EXPECT_EQ(xrest(hidden.notes[1]), 0u);

    answers = {1};
    do_clear_menu(clear_item::INVISIBLE_NOTES);
    // Removing a note turns it into a rest and keeps its node, so hidden.notes[1] can still be
    // read.
    EXPECT_EQ(xrest(hidden.notes[1]), 1u);
    EXPECT_EQ(xrest(hidden.notes[0]), 0u) << "the first bar prints";
    EXPECT_EQ(OrlanDirty, 1);

    // The hidden note is a rest by now and no longer counts, so this run reports that nothing is
    // invisible and needs no answer.
    do_clear_menu(clear_item::INVISIBLE_NOTES);
    EXPECT_TRUE(reports.contains("All the notes in this piece are visible in at least one notation context."));
}

class ContextMenuTest : public PageMenuTest {
protected:
    // Two notation contexts showing the one voice; the second's page is an
    // inch wider.
    VoiceBuilder &two_contexts()
    {
        VoiceBuilder &v = new_piece().voice("Flute", 0);
        rec(next(next(v.head())))[1] = 1;
        v.print(0).context(2);
        v.note(1).bar().note(1).bar().page();
        v.note(1).bar();
        set_xendpage(v.end(), 1);
        context_count = 2;
        // Context 2 starts as a copy of context 1's options, so that the page width set next is
        // the one option that differs.
        std::memcpy(options_struct[2], options_struct[1], OPTIONS_SIZE);
        set_option_word(2, OPT_PAGE_WIDTH, int16_t(option_word(1, OPT_PAGE_WIDTH) + 10));
        std::strcpy(ncontext_name[2], "Flute part");
        show_page(1);
        return v;
    }
};

TEST_F(ContextMenuTest, NextContextResizesThePageAndNextOnTheLastKeepsIt)
{
    VoiceBuilder &v = two_contexts();
    const int32_t width = page_pixels.width;
    // Bar 2 is the bar of reference that the command must find again after formatting for the
    // other context.
    insertion_point = v.notes[1];
    do_context_menu(context_item::NEXT);
    EXPECT_EQ(current_context, 2);
    EXPECT_GT(page_pixels.width, width) << "the wider page of the part";
    ASSERT_NE(insertion_point, NIL);
    EXPECT_EQ(bar_number_at(insertion_point), 2) << "back at the bar of reference";

    const int32_t wide = page_pixels.width;
    do_context_menu(context_item::NEXT);
    EXPECT_EQ(current_context, 2);
    EXPECT_EQ(page_pixels.width, wide);
    ASSERT_NE(insertion_point, NIL) << "reformatted with the insertion point put back";
    EXPECT_EQ(bar_number_at(insertion_point), 2);

    // The Score's own item; an item past the contexts keeps the context.
    do_context_menu(context_item::FIRST_CONTEXT);
    EXPECT_EQ(current_context, 1);
    EXPECT_EQ(page_pixels.width, width);
    // FIRST_CONTEXT + n stands for context n + 1, so this asks for context 6 of 2.
    do_context_menu(int16_t(context_item::FIRST_CONTEXT + 5));
    EXPECT_EQ(current_context, 1);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

TEST_F(ContextMenuTest, TheSaveReminderCanCancelAContextChange)
{
    two_contexts();
    prefs.save_file_reminder = 1;
    OrlanDirty = 1;
    answers = {CANCEL};
    do_context_menu(context_item::NEXT);
    ASSERT_EQ(questions.size(), 1u);
    // The wording differs from change_pages, so this also shows that the context command asks its
    // own question.
    EXPECT_EQ(questions[0], "Do you want to save your file now, before you change Notation Contexts?");
    EXPECT_EQ(current_context, 1);
}

} // namespace

// Views: the window table, the shared piece state and each window's own
// state, the layout data a window keeps in the voice lists while another is
// current, and the window title.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "documents/header.h"
#include "editing/editing_services.h"
#include "editing/selection.h"
#include "engine/engine_services.h"
#include "engine/page_queries.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/undo.h"
#include "shell/shell_services.h"
#include "shell/views.h"
#include "support/piece_builder.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"

namespace {

// Drives views through opening, deactivating, activating and closing, and after these moves checks
// the globals that stand for whichever view is current. The helpers name a document in
// document_spec and call the opening functions, and a test that opens a second window has to
// deactivate the first, because open_view refuses while one is current. The layout tests open no
// window: they build a voice in memory and call the copies to and from view nodes directly. The
// title and word splitting tests work on plain globals and strings.
class ViewsTest : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        // Views open document windows, which live in the frame.
        ASSERT_TRUE(start_test_frame());
        // Start with no entries, since tests compare count_views with exact numbers and one fills
        // the table to MAX_VIEWS.
        clear_view_table();
        indicate_no_current_view();
        // Tests look at reports[0] or expect no reports at all, so anything reported during setup
        // has to go.
        reports.reports.clear();
    }
    void TearDown() override
    {
        // close_view acts on the current view, so when none is current the most recent one is
        // activated first. The loop ends when no view is current and none is left in the table; a
        // test that opened nothing skips it. It runs before the base teardown, while the state the
        // views use still stands.
        while (current_view_index >= 0 || most_recent_view() >= 0) {
            if (current_view_index < 0)
                activate_view(most_recent_view());
            close_view(0);
        }
        ReaderTest::TearDown();
    }
    std::string write_piece(const char *name)
    {
        FileHeader h;
        // Matches the two voices added below; later checks count on a voice_count of 2 and on
        // voice 1 being there to select.
        h.voices = 2;
        DocumentBytes doc(h);
        doc.voice("Flute").voice("Oboe");
        return doc.write(name);
    }
    // Returns what open_view returns: 1 for an opened window, 0 for a refused one. A refusal is a
    // result that tests check, so it is not asserted here.
    int16_t open_file(const std::string &path)
    {
        std::snprintf(document_spec.name, sizeof document_spec.name, "%s", path.c_str());
        document_spec.vRefNum = 0;
        return open_view(0);
    }
    int16_t open_untitled(int32_t ticks) { return open_new_piece_window(ticks); }
    int levels(int level) const
    {
        int n = 0;
        for (const Report &r : reports.reports)
            n += r.level == level;
        return n;
    }
};

TEST_F(ViewsTest, TwoViewsOfOneFileShareThePieceAndKeepTheirOwnPage)
{
    std::string path = write_piece("shared.vrn");
    ASSERT_EQ(open_file(path), 1);
    int16_t first = current_view_index;
    Node flute = piece_start[0];
    // Formatted pages, so that activation keeps them.
    page_count = 8;
    // Page 3 here and page 7 in the second view differ, so a page number leaking from one window
    // to the other would show.
    current_page = oldpage = 3;
    PARTIALLY_FORMATTED = 0;
    ASSERT_EQ(deactivate_view(), 1);

    // The same file by another spelling of its path.
    std::string dotted = path.substr(0, path.rfind('/')) + "/./shared.vrn";
    // The extra "/./" makes the text of the path differ while it still names the same file, so
    // comparing strings alone would not find the first view.
    ASSERT_EQ(open_file(dotted), 1);
    int16_t second = current_view_index;
    EXPECT_NE(second, first);
    EXPECT_EQ(view_array[second].piece, view_array[first].piece);
    EXPECT_EQ(piece_start[0], flute) << "the second view reads no voices of its own";
    current_page = oldpage = 7;
    PARTIALLY_FORMATTED = 0;
    ASSERT_EQ(deactivate_view(), 1);

    activate_view(first);
    EXPECT_EQ(current_page, 3);
    EXPECT_EQ(piece_start[0], flute);
    PARTIALLY_FORMATTED = 0;
    ASSERT_EQ(deactivate_view(), 1);
    activate_view(second);
    EXPECT_EQ(current_page, 7);

    // Closing one keeps the piece for the other.
    ASSERT_EQ(close_view(0), 1);
    EXPECT_EQ(count_views(), 1);
    activate_view(most_recent_view());
    EXPECT_EQ(current_view_index, first);
    EXPECT_EQ(piece_start[0], flute);
    EXPECT_EQ(voice_count, 2);
}

TEST_F(ViewsTest, UntitledPiecesNeverShareAndTheTwentyFirstWindowIsRefused)
{
    for (int i = 0; i < MAX_VIEWS; ++i) {
        ASSERT_EQ(open_untitled(1000 + i), 1) << i;
        // The piece pointer stays null for a view that shares with no other, as it does for a file
        // opened once.
        EXPECT_EQ(view_array[current_view_index].piece, nullptr);
        ASSERT_EQ(deactivate_view(), 1);
        EXPECT_EQ(find_view_of_same_file(), nullptr);
    }
    EXPECT_EQ(count_views(), MAX_VIEWS);
    // Cleared so that reports[0] below is the refusal's own report.
    reports.reports.clear();
    EXPECT_EQ(open_untitled(5000), 0);
    ASSERT_TRUE(reports.contains("You cannot open so many windows!"));
    EXPECT_EQ(reports.reports[0].level, 2);
    EXPECT_EQ(current_view_index, -1);
    EXPECT_EQ(count_views(), MAX_VIEWS);
}

TEST_F(ViewsTest, OpeningWhileAViewIsCurrentIsRefusedAndLeavesItAlone)
{
    ASSERT_EQ(open_file(write_piece("a.vrn")), 1);
    int16_t current = current_view_index;
    Node flute = piece_start[0];
    reports.reports.clear();
    EXPECT_EQ(open_file(write_piece("b.vrn")), 0);
    EXPECT_TRUE(reports.contains("Bad current_view_index when calling open_view"));
    EXPECT_EQ(current_view_index, current);
    EXPECT_EQ(count_views(), 1);
    EXPECT_EQ(piece_start[0], flute);
}

TEST_F(ViewsTest, SwitchingWindowsSwapsGlobalsAndDropsTheUndoHistory)
{
    ASSERT_EQ(open_file(write_piece("one.vrn")), 1);
    int16_t one = current_view_index;
    Node one_flute = piece_start[0];
    selected_voice = 1;
    // One node serves as both head and tail, the shortest history there can be, so that
    // deactivation has something to drop.
    undo_list_head[0] = undo_list_tail[0] = newOrlan(MARK, 0);
    ASSERT_EQ(deactivate_view(), 1);
    EXPECT_EQ(undo_list_head[0], NIL);
    // Deactivating leaves the globals empty rather than holding the old piece; the values come
    // back only with activate_view below.
    EXPECT_EQ(voice_count, 0);
    EXPECT_EQ(piece_start[0], NIL);
    EXPECT_EQ(selected_voice, NO_VOICE);

    ASSERT_EQ(open_file(write_piece("two.vrn")), 1);
    EXPECT_NE(piece_start[0], one_flute);
    EXPECT_EQ(view_array[current_view_index].piece, nullptr);
    ASSERT_EQ(deactivate_view(), 1);

    activate_view(one);
    EXPECT_EQ(piece_start[0], one_flute);
    EXPECT_EQ(selected_voice, 1);
    EXPECT_EQ(voice_count, 2);
    EXPECT_TRUE(std::strstr(document_spec.name, "one.vrn"));
}

// A voice with a placed note and a text annotation on its shown page.
struct PageFixture {
    PieceBuilder piece;
    Node note, ntdata, tparam, pdata, bar;
    PageFixture()
    {
        VoiceBuilder &v = piece.voice("Flute");
        v.bar();
        bar = v.last();
        v.node(TPARAM).node(PDATA).note(3, 2).layout().page();
        // The list runs TPARAM, PDATA, note, so the annotation head is two steps back from the
        // note and its data one.
        tparam = back(back(v.notes[0]));
        pdata = back(v.notes[0]);
        note = v.notes[0];
        ntdata = next(note);
        page_start[0] = v.head();
        voice_count = 1;
    }
};

TEST_F(ViewsTest, LayoutDataSurvivesInViewNodesWhileAnotherWindowIsCurrent)
{
    PageFixture f;
    set_xhdx(f.ntdata, 1234);
    set_xhdy(f.ntdata, -56);
    set_xpback(f.ntdata, f.note);
    set_xrestchar(f.ntdata, 2);
    // A completed format left the screen copies equal to the positions.
    set_xscrhdx(f.ntdata, 1234);
    set_xscrhdy(f.ntdata, -56);
    set_xscrrestchar(f.ntdata, 2);
    set_xselected(f.note, 1);
    set_xbarx(f.bar, 777);
    set_xx1(f.pdata, 11);
    set_xy2(f.pdata, -22);
    set_xanno_selected(f.pdata, 1);
    uint8_t ntdata_bytes[24], pdata_bytes[24];
    std::memcpy(ntdata_bytes, rec(f.ntdata), 24);
    std::memcpy(pdata_bytes, rec(f.pdata), 24);

    copy_to_VIEW_nodes(4);
    // The two stored kinds sit differently: NTVIEW follows its note, where NTDATA was, but PVIEW
    // goes before the TPARAM although PDATA came after it.
    EXPECT_EQ(raw_kind(next(f.note)), NTVIEW);
    EXPECT_EQ(raw_kind(back(f.tparam)), PVIEW);
    EXPECT_EQ(next(f.tparam), f.note) << "the PDATA is gone";

    // Another window places the bar elsewhere and deselects the note.
    set_xbarx(f.bar, 5);
    set_xselected(f.note, 0);
    copy_from_VIEW_nodes(4);
    EXPECT_TRUE(reports.reports.empty());
    // Found again from the note, because the NTDATA was replaced meanwhile and the old handle may
    // no longer name it.
    Node ntdata = next(f.note);
    ASSERT_EQ(raw_kind(ntdata), NTDATA);
    // Bytes 2 to 23 of the 24 byte record must match the snapshot; the first two are left out.
    EXPECT_EQ(std::memcmp(rec(ntdata) + 2, ntdata_bytes + 2, 22), 0);
    // These two fields belong to the note and the bar, which stay in the list while the other
    // window changes them, so the values 1 and 777 must come from the stored copies.
    EXPECT_EQ(xselected(f.note), 1u);
    EXPECT_EQ(xbarx(f.bar), 777);
    Node pdata = next(f.tparam);
    ASSERT_EQ(raw_kind(pdata), PDATA);
    EXPECT_EQ(std::memcmp(rec(pdata) + 2, pdata_bytes + 2, 22), 0);
    EXPECT_NE(raw_kind(back(f.tparam)), PVIEW);
}

TEST_F(ViewsTest, StrayViewNodesAreReportedAndRemoved)
{
    PageFixture f;
    copy_to_VIEW_nodes(2);
    // The annotation head is lost: its PVIEW now stands before the note.
    removevc(f.tparam);
    copy_from_VIEW_nodes(2);
    EXPECT_TRUE(reports.contains("Voice 0 has a PVIEW node"));
    for (Node n = piece_start[0]; n; n = next(n))
        EXPECT_NE(raw_kind(n), PVIEW);
    EXPECT_EQ(raw_kind(next(f.note)), NTDATA) << "the other voice data still comes back";
}

TEST_F(ViewsTest, TitlesAsBuilt)
{
    EXPECT_EQ(win_title(1, nullptr), "Vorn");
    std::snprintf(document_spec.name, sizeof document_spec.name, "/home/u/scores/Fugue.vrn");
    context_count = 1;
    voice_count = 1;
    selected_voice = 0;
    group_selected = 0;
    current_page = 2;
    page_count = 9;
    // The first argument picks the form: 1 adds the page, 2 leaves it out, and 3 gives the passed
    // text alone. The directory is cut from the name in each.
    EXPECT_EQ(win_title(2, nullptr), "Fugue.vrn");
    EXPECT_EQ(win_title(1, nullptr), "Fugue.vrn, page 2 of 9") << "one voice: no label";
    EXPECT_EQ(win_title(2, "(preparing piece)"), "Fugue.vrn, (preparing piece)");
    EXPECT_EQ(win_title(3, "Printing"), "Printing");

    // With more than one context the title names the current one.
    context_count = 2;
    current_context = 2;
    std::memcpy(ncontext_name[2], "Violin I partxyz", 16); // a full name has no NUL
    EXPECT_EQ(win_title(2, nullptr), "Fugue.vrn, Violin I partxyz");
    current_context = 1;
    context_count = 1;
}

TEST(ShellUtils, SplitWord)
{
    char out[32];
    // A marker value: when the separator is missing the result is 0, the whole text is the word
    // and rest is not written.
    const char *rest = "unchanged";
    EXPECT_EQ(split_word('"', out, "abc", &rest), 0);
    EXPECT_STREQ(out, "abc");
    EXPECT_STREQ(rest, "unchanged");
    // Both adjacent quotes are consumed, so rest begins at "def" and not at the second quote.
    EXPECT_EQ(split_word('"', out, "abc\"\"def", &rest), 1);
    EXPECT_STREQ(out, "abc");
    EXPECT_STREQ(rest, "def");
    // A separator in first place gives an empty word, and the later slash stays in rest for
    // another call.
    EXPECT_EQ(split_word('/', out, "/usr/bin", &rest), 1);
    EXPECT_STREQ(out, "");
    EXPECT_STREQ(rest, "usr/bin");
    // The _p suffix drops the leading letter of a literal, so "pNew Piece" compares as "New
    // Piece"; a plain string keeps its first letter.
    EXPECT_TRUE(pstrings_equal("pNew Piece"_p, "New Piece"));
    EXPECT_FALSE(pstrings_equal("piano", "iano")) << "run-time text is never cut";
}

} // namespace

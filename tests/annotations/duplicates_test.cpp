// Duplicate At Each System, On Each Page and In Every Part, their clearing,
// and keeping duplicates at system starts as systems split and join.
#include "anno_builders.h"
#include "anno_fixture.h"

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "model/view_state.h"

namespace {

// Builds small pieces, duplicates one source text over their systems, pages or parts, and checks
// where the copies stand, which flags they carry and whether they have a PDATA yet. Clearing, Undo
// and the splitting or joining of systems are then checked against the same layout. Duplicating
// works through the global paste list, insertion point, mode and context, so the fixture sets
// these up and resets the paste state and context after each test.
class DuplicatesTest : public AnnoTest {
protected:
    // The paste state and context are reset while the base fixture is still set up, so its
    // TearDown comes last.
    void TearDown() override
    {
        clear_music_clipboard(1);
        paste_list = NIL;
        paste_type = NO_PASTE;
        current_context = 1;
        AnnoTest::TearDown();
    }
    // Three pages: two systems on the first and second, one on the third;
    // a text at the first note. Only the first page is placed.
    void three_pages()
    {
        VoiceBuilder &v = piece.voice();
        source = add_text(v, "Vln.", 1100, 700);
        // Notes 0 to 4 each start a system, and 0, 2 and 4 also start a page; note 5 is the second
        // note of the last system. The tests pick their places by these indices.
        v.note(3).system().note(3).page().note(3).system().note(3).page().note(3).note(3).layout();
        // Notes 0 and 1 get y 5000 and 3000, one system 2000 below the other.
        for (int i = 0; i < 2; ++i)
            place_note(v.notes[size_t(i)], int16_t(1000), int16_t(5000 - 2000 * i));
        insertion_point = v.notes[0];
        MODE = TEXT_MODE;
    }
    Node note(size_t i) { return piece[0].notes[i]; }
    PieceBuilder piece;
    Node source;
};

TEST_F(DuplicatesTest, EachSystemCopiesArePlacedOnTheShownPageOnly)
{
    three_pages();
    const auto before = snapshot(piece[0].head());
    // Opened before duplicating, so that one Undo takes back the copies on every page together
    // with the source's flag.
    start_undo_group(1);
    ASSERT_EQ(duplicate_at_each_system(source), 1);
    EXPECT_TRUE(xeachsys(source));
    // The node kept for pasting stays unflagged; only the source and the copies in the piece are
    // marked.
    EXPECT_FALSE(xeachsys(paste_list));
    for (size_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        auto heads = heads_before(note(i));
        ASSERT_EQ(heads.size(), 1u);
        EXPECT_TRUE(xeachsys(heads[0]));
        // Drawn at once on the first page; the others get their place
        // when their page is formatted.
        EXPECT_EQ(bool(pdata_of(heads[0])), i == 1);
    }
    // Note 5 stands inside a system, so no copy belongs there.
    EXPECT_TRUE(heads_before(note(5)).empty());
    // The copy keeps its distance from its note: note 1 is 2000 below note 0, so 700 becomes
    // -1300.
    EXPECT_EQ(int16_t(xscry1(pdata_of(heads_before(note(1))[0]))), 700 - 2000);
    menu_undo_redo(1);
    EXPECT_EQ(snapshot(piece[0].head()), before);
}

TEST_F(DuplicatesTest, EachPageCopiesStandAtPageStartsUnplaced)
{
    three_pages();
    ASSERT_EQ(duplicate_on_each_page(source), 1);
    EXPECT_TRUE(xeachpage(source));
    // These notes start a system but not a page.
    for (size_t i : {1, 3})
        EXPECT_TRUE(heads_before(note(i)).empty()) << i;
    for (size_t i : {2, 4}) {
        auto heads = heads_before(note(i));
        ASSERT_EQ(heads.size(), 1u) << i;
        EXPECT_TRUE(xeachpage(heads[0]));
        EXPECT_FALSE(pdata_of(heads[0]));
    }
}

TEST_F(DuplicatesTest, ClearingKeepsTheSelectedSourceAndRemovesItsCopies)
{
    struct Case {
        const char *name;
        int16_t (*duplicate)(Node);
        int16_t (*clear)(Node);
        bool (*flag)(Node);
    } cases[] = {
        {"at each system", duplicate_at_each_system, clear_duplicates_at_each_system,
         [](Node h) { return bool(xeachsys(h)); }},
        {"on each page", duplicate_on_each_page, clear_duplicates_on_each_page,
         [](Node h) { return bool(xeachpage(h)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh piece for each case, since three_pages adds to whatever voices are already
        // there.
        piece = PieceBuilder();
        three_pages();
        ASSERT_EQ(c.duplicate(source), 1);
        // The selection tells clearing which of the flagged texts to keep; it loses its flag but
        // stays in the piece.
        current_anno = source;
        start_undo_group(1);
        ASSERT_EQ(c.clear(source), 1);
        EXPECT_EQ(heads_of(piece[0].head()), std::vector<Node>{source});
        EXPECT_FALSE(c.flag(source));
        menu_undo_redo(1);
        EXPECT_TRUE(c.flag(source));
        EXPECT_GT(heads_of(piece[0].head()).size(), 1u);
        // Deselected before the next case replaces the piece this node belongs to.
        current_anno = NIL;
    }
}

TEST_F(DuplicatesTest, PageLockedTextsLeftOfTheMarginCountAsSystemCopies)
{
    three_pages();
    set_xpagemargin(source, 1);
    // The source was never duplicated and has no system flag; the margin lock with a negative x is
    // enough for clearing to remove it.
    set_xtextx(source, -50);
    insertion_point = note(0);
    MODE = MUSIC_MODE;
    ASSERT_EQ(clear_duplicates_at_each_system(note(0)), 1);
    EXPECT_TRUE(heads_of(piece[0].head()).empty());
}

TEST_F(DuplicatesTest, JoiningASystemDropsItsCopiesSplittingOneMakesThem)
{
    three_pages();
    ASSERT_EQ(duplicate_at_each_system(source), 1);
    // The first page's second system joins the first: the copy at its
    // start goes.
    Node second_start = back(note(1));
    // Steps back over the copy before note 1 to the ENDSYST that separates the two systems.
    while (raw_kind(second_start) != ENDSYST)
        second_start = back(second_start);
    // With 0 the system after this ENDSYST loses its copies; with 1, as below, it receives them.
    // Both calls are made while the ENDSYST is in the list.
    remove_system_duplicates(second_start, 0);
    EXPECT_TRUE(heads_before(note(1)).empty());
    EXPECT_EQ(heads_before(note(2)).size(), 1u);

    // The last system splits before its second note: the new system
    // starts with a copy of the duplicates at the start of the one before.
    Node split = newOrlan(ENDSYST, 0);
    insertvc(split, back(note(5)));
    remove_system_duplicates(split, 1);
    auto heads = heads_before(note(5));
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_TRUE(xeachsys(heads[0]));
    // The third page is not placed, so the new copy waits for formatting.
    EXPECT_FALSE(pdata_of(heads[0]));
}

TEST_F(DuplicatesTest, EveryPartCopiesShowInThePartsAndClearTogether)
{
    VoiceBuilder &a = piece.voice("Flute", 0);
    source = add_text(a, "solo", 1100, 700);
    a.note(3).layout();
    VoiceBuilder &b = piece.voice("Oboe", 1);
    b.note(3).layout();
    place_note(a.notes[0], 1000, 5000);
    place_note(b.notes[0], 1000, 4000);
    insertion_point = a.notes[0];
    MODE = TEXT_MODE;

    // Any context but 1 stands for a part here, and the call must refuse without flagging the
    // source.
    current_context = 2;
    EXPECT_EQ(duplicate_in_every_part(source), 0);
    EXPECT_TRUE(reports.contains("Bad call to everyparter; not in Score!"));
    EXPECT_FALSE(xeverypart(source));
    current_context = 1;

    ASSERT_EQ(duplicate_in_every_part(source), 1);
    EXPECT_TRUE(xeverypart(source));
    for (Node n : {a.notes[0], b.notes[0]}) {
        // In the first voice the source stands before the same note, so the last head is the copy.
        Node copy = heads_before(n).back();
        EXPECT_NE(copy, source);
        // Context -1 marks the copies in the piece, while the node kept for pasting has the
        // score's context, 1.
        EXPECT_EQ(raw_context(copy), -1);
        EXPECT_TRUE(xeverypart(copy));
        EXPECT_FALSE(pdata_of(copy));
    }
    EXPECT_EQ(raw_context(paste_list), 1);
    EXPECT_FALSE(xeverypart(paste_list));

    int16_t flags[9] = {};
    MODE = MUSIC_MODE;
    anno_menu_flags(flags);
    EXPECT_EQ(flags[8], 1);

    start_undo_group(1);
    // Called on a note of the first voice, yet it clears the second voice too, and one Undo
    // restores both.
    ASSERT_EQ(anno_part_label_clear(a.notes[0]), 1);
    EXPECT_EQ(heads_of(a.head()), std::vector<Node>{source});
    EXPECT_TRUE(heads_of(b.head()).empty());
    EXPECT_FALSE(xeverypart(source));
    menu_undo_redo(1);
    EXPECT_EQ(heads_of(b.head()).size(), 1u);
}

} // namespace

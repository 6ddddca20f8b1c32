// Cut, Copy, Clear and Paste of annotations, each one step of Undo.
#include "anno_builders.h"
#include "anno_fixture.h"

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "support/piece_builder.h"

namespace {

class AnnoClipboardTest : public AnnoTest {
protected:
    void TearDown() override
    {
        clear_music_clipboard(1);
        paste_list = NIL;
        paste_type = NO_PASTE;
        AnnoTest::TearDown();
    }
    // A voice of two placed notes, a text before each.
    void two_texts()
    {
        VoiceBuilder &v = piece.voice();
        first = add_text(v, "one", 1100, 700);
        v.note(3);
        second = add_text(v, "two", 2100, 700);
        v.note(3).note(3).layout();
        for (size_t i = 0; i < v.notes.size(); ++i)
            place_note(v.notes[i], int16_t(1000 + 1000 * i), 500);
        insertion_point = v.notes[0];
        MODE = LINE_MODE;
    }
    void select(Node head)
    {
        set_xanno_selected(pdata_of(head), 1);
        group_selected = 1;
    }
    PieceBuilder piece;
    Node first, second;
};

TEST_F(AnnoClipboardTest, CopyOfTwoNotesIsRefusedClearOfThemIsOneUndoStep)
{
    two_texts();
    select(first);
    select(second);
    EXPECT_EQ(anno_cut_copy(ANNO_COPY, LABEL_PLAIN, NIL), 0);
    EXPECT_TRUE(reports.contains("All the selected annotations must be from one note for Cut Annotations or Copy "
                                 "Annotations."));
    EXPECT_EQ(paste_type, NO_PASTE);
    EXPECT_EQ(anno_cut_copy(ANNO_CUT, LABEL_PLAIN, NIL), 0);
    EXPECT_EQ(heads_of(piece[0].head()).size(), 2u);

    const auto before = snapshot(piece[0].head());
    start_undo_group(1);
    EXPECT_EQ(anno_cut_copy(ANNO_CLEAR, LABEL_PLAIN, NIL), 1);
    EXPECT_TRUE(heads_of(piece[0].head()).empty());
    menu_undo_redo(1);
    EXPECT_EQ(heads_of(piece[0].head()).size(), 2u);
    // Everything but the screen data, which formatting makes again.
    EXPECT_EQ(kinds_of(piece[0].head()).size(), before.size() - 2);
}

TEST_F(AnnoClipboardTest, BadCallsAreReportedAndChangeNothing)
{
    two_texts();
    struct Case {
        int16_t item, label;
        bool only;
        const char *report;
    } cases[] = {
        {6, 77, false, "bad menu_item on anno_cut_copy in annotate.c"},
        {5, 70, false, "bad set_label on anno_cut_copy in annotate.c"},
        {7, 77, true, "Bad value of only_this_anno in anno_cut_copy!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.report);
        EXPECT_EQ(anno_cut_copy(AnnoCommand(c.item), AnnoLabel(c.label), c.only ? first : NIL), 0);
        EXPECT_TRUE(reports.contains(c.report));
        EXPECT_EQ(heads_of(piece[0].head()).size(), 2u);
    }
}

TEST_F(AnnoClipboardTest, PasteKeepsThePlaceRelativeToTheNewNote)
{
    two_texts();
    // A copied duplicate is a plain annotation in the list; the source
    // stays a duplicate.
    set_xeachsys(first, 1);
    current_anno = first;
    ASSERT_EQ(anno_cut_copy(ANNO_COPY, LABEL_PLAIN, NIL), 1);
    EXPECT_EQ(paste_type, ANNO_PASTE);
    EXPECT_TRUE(xeachsys(first));
    ASSERT_TRUE(paste_list);
    EXPECT_FALSE(xeachsys(paste_list));
    current_anno = NIL;

    struct Case {
        int16_t note_x;
        int16_t x1, x2; // the copy's screen box
    } cases[] = {
        {3000, 3100, 3300},
        // Far right on a large page the box stops at the coordinates' end.
        {32700, 32767, 32767},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.note_x);
        Node note = piece[0].notes[2];
        place_note(note, c.note_x, 400);
        start_undo_group(1);
        ASSERT_EQ(paste_annotations(note), 1);
        auto heads = heads_before(note);
        ASSERT_EQ(heads.size(), 1u);
        Node pd = pdata_of(heads[0]);
        EXPECT_EQ(int16_t(xscrx1(pd)), c.x1);
        EXPECT_EQ(int16_t(xscrx2(pd)), c.x2);
        EXPECT_EQ(int16_t(xscry1(pd)), 600);
        EXPECT_EQ(xtext(next(pd), 0), 'o');
        menu_undo_redo(1);
        EXPECT_TRUE(heads_before(note).empty());
    }
    // Only placed notes take a paste.
    EXPECT_EQ(paste_annotations(first), 0);
}

TEST_F(AnnoClipboardTest, CutTakesTheAnnotationAndPasteConfusionIsReported)
{
    two_texts();
    current_anno = second;
    start_undo_group(1);
    ASSERT_EQ(anno_cut_copy(ANNO_CUT, LABEL_PLAIN, NIL), 1);
    EXPECT_EQ(heads_of(piece[0].head()), std::vector<Node>{first});
    EXPECT_TRUE(paste_list);
    paste_type = MUSIC_PASTE;
    EXPECT_EQ(paste_annotations(piece[0].notes[2]), 0);
    EXPECT_TRUE(reports.contains("Paste type confusion for annotations."));
}

TEST_F(AnnoClipboardTest, CutOfAGroupMeasuresEveryTextOnTheFormattedPage)
{
    // Typed texts keep their height from the staff, which is looked up on
    // the formatted page: clearing the first text of the group must not
    // leave the second measured from a page waiting for its format.
    VoiceBuilder &v = piece.voice();
    Node texts[3];
    texts[0] = add_text(v, "one", 1100, 700);
    texts[1] = add_text(v, "two", 1100, 900);
    v.note(3);
    texts[2] = add_text(v, "three", 2100, 700);
    v.note(3).page();
    StaffChain chain(0, 0);
    for (size_t i = 0; i < v.notes.size(); ++i) {
        chain.chord({v.notes[i]});
        place_note(v.notes[i], int16_t(1000 + 1000 * i), 500);
    }
    for (Node t : texts)
        set_xfromstaff(t, 1);
    pstaves = 1;
    staff_data[0].ymid = 400;
    PARTIALLY_FORMATTED = 0;
    MODE = LINE_MODE;

    // Texts of two notes are refused and stay; two texts of one note are
    // cut together.
    select(texts[0]);
    select(texts[2]);
    EXPECT_EQ(anno_cut_copy(ANNO_CUT, LABEL_PLAIN, NIL), 0);
    EXPECT_TRUE(reports.contains("All the selected annotations must be from one note for Cut Annotations or Copy "
                                 "Annotations."));
    EXPECT_EQ(heads_of(piece[0].head()).size(), 3u);
    set_xanno_selected(pdata_of(texts[2]), 0);

    select(texts[1]);
    start_undo_group(1);
    ASSERT_EQ(anno_cut_copy(ANNO_CUT, LABEL_PLAIN, NIL), 1);
    EXPECT_EQ(heads_of(piece[0].head()), std::vector<Node>{texts[2]});
    // Both copies in the list, each measured from the staff.
    std::vector<int16_t> ys;
    for (Node n = paste_list; n; n = next(n))
        if (raw_kind(n) == PDATA)
            ys.push_back(int16_t(xscry1(n)));
    EXPECT_EQ(ys, (std::vector<int16_t>{300, 500}));
}

} // namespace

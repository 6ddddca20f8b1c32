// Edit > Extend Line To Here: what it refuses, with which message, and the
// ending piece it makes, in one undo step.
#include "anno_fixture.h"

#include <functional>
#include <string>

#include "annotations/annotations_services.h"
#include "annotations/line_pieces.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/searches.h"
#include "support/piece_builder.h"

namespace {

// Runs extend_line_to_here() on a small two-voice piece and checks the lists, the reports and the
// undo steps it leaves. Its input is global: previous_anno is the line picked earlier and
// insertion_point the note to extend to, so both are set after build() and before the call. One
// test spoils a valid setup case by case and reads the single report; the other makes the ending
// piece, moves it and undoes both, each step starting from the piece the step before left.
class ExtendLineTest : public AnnoTest {
protected:
    void TearDown() override
    {
        // previous_anno points at a line of this test's piece, so it is cleared before the base
        // class tears down.
        previous_anno = NIL;
        AnnoTest::TearDown();
    }
    // Voice 0: a note, a resizable line before the second note, a system
    // break and two more notes; voice 1: one note.
    void build()
    {
        VoiceBuilder &v = piece.voice();
        v.note(3).node(LINE);
        first = v.last();
        set_xendx(first, 500);
        set_xstarty(first, -300);
        set_xline_resize(first, 1);
        v.node(PDATA).note(3).bar().system().note(3).note(3);
        notes = v.notes;
        other = piece.voice().note(3).notes[0];
    }
    // Walks back from the note and stops at the note before it, so a line standing ahead of an
    // earlier note is not counted.
    static int lines_before(Node note)
    {
        int count = 0;
        for (Node n = back(note); n && kind(n) != NOTE; n = back(n))
            count += kind(n) == LINE;
        return count;
    }

public:
    // Public because the cases' lambdas reach these through an ExtendLineTest reference, and C++
    // lets a derived test class use protected members only through its own type.
    PieceBuilder piece;
    Node first = NIL, other = NIL;
    std::vector<Node> notes;
};

TEST_F(ExtendLineTest, RefusalsSayWhy)
{
    struct Case {
        const char *name;
        std::function<void(ExtendLineTest &)> set;
        const char *message;
    } cases[] = {
        {"nothing selected before", [](ExtendLineTest &) { previous_anno = NIL; },
         "To create a line or hairpin across page turns or systems:"},
        {"an annotation is current", [](ExtendLineTest &t) { current_anno = t.first; },
         "select it using Alt-click (make sure it has Resizes set)"},
        {"a curve", [](ExtendLineTest &t) { set_xcurve(t.first, 1); },
         "the annotation you most recently selected is not a line, hairpin, or bracket."},
        {"an ending piece", [](ExtendLineTest &t) { set_xline_ord(t.first, 1); },
         "is not a line, hairpin, or bracket."},
        {"a bracket without Resizes",
         [](ExtendLineTest &t) {
             set_xmetaline(t.first, 3);
             set_xline_resize(t.first, 0);
         },
         "because the bracket you most recently selected does not have Resizes set."},
        {"a hairpin without Resizes",
         [](ExtendLineTest &t) {
             set_xmetaline(t.first, 1);
             set_xline_resize(t.first, 0);
         },
         "the hairpin you most recently selected does not have Resizes set."},
        {"later in the piece", [](ExtendLineTest &t) { insertion_point = t.notes[0]; },
         "the line you most recently selected is later in the piece than the note you have selected now."},
        {"another voice", [](ExtendLineTest &t) { insertion_point = t.other; },
         "the line you most recently selected is not on the same voice as the note you have selected now."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new line for each case keeps a field set on it, such as xcurve, from reaching the next
        // case. The line stands before notes[1] and notes[3] comes after the system break, so a
        // refusal is due to what set() changes.
        build();
        previous_anno = first;
        insertion_point = notes[3];
        c.set(*this);
        reports.reports.clear();
        EXPECT_EQ(extend_line_to_here(), 0);
        ASSERT_EQ(reports.reports.size(), 1u);
        EXPECT_NE(reports.reports[0].message.find(c.message), std::string::npos) << reports.reports[0].message;
        EXPECT_EQ(lines_before(notes[3]), 0);
        // build() does not touch current_anno, which the second case sets, so it is put back by
        // hand.
        current_anno = NIL;
    }
}

// The ending piece is the line's copy, its start seen from the new note,
// and pairs with the line; extending again moves the end, and one Undo
// puts the old end back.
TEST_F(ExtendLineTest, TheEndingPieceIsMadeAndMovedInOneUndoStep)
{
    build();
    previous_anno = first;
    insertion_point = notes[2];
    start_undo_group(1);
    ASSERT_EQ(extend_line_to_here(), 1);
    Node end = findfirst(LINE, notes[2], 0);
    ASSERT_TRUE(end);
    EXPECT_EQ(xline_ord(end), 1u);
    EXPECT_EQ(xstartx(end), -500);
    EXPECT_EQ(kind(next(end)), PDATA);
    EXPECT_EQ(line_partner(first), end);
    EXPECT_EQ(line_partner(end), first);

    insertion_point = notes[3];
    // With a group of its own for the second call, the first undo below takes back the move alone.
    start_undo_group(1);
    ASSERT_EQ(extend_line_to_here(), 1);
    EXPECT_EQ(lines_before(notes[2]), 0);
    EXPECT_EQ(lines_before(notes[3]), 1);

    start_undo_group(0);
    undo_redo(1);
    EXPECT_EQ(lines_before(notes[2]), 1);
    EXPECT_EQ(lines_before(notes[3]), 0);
    // The end is looked up afresh instead of compared with the earlier pointer, so the check does
    // not depend on undo bringing back the same node.
    EXPECT_EQ(line_partner(first), findfirst(LINE, notes[2], 0));
    start_undo_group(0);
    undo_redo(1);
    EXPECT_EQ(lines_before(notes[2]), 0);
    EXPECT_EQ(line_partner(first), NIL);
}

} // namespace

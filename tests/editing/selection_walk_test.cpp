#include <gtest/gtest.h>

#include <vector>

#include "editing/editing_services.h"
#include "editing/selection_walk.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/searches.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/internal_reports.h"

namespace {

std::vector<Node> visited;
int16_t record(Node n)
{
    visited.push_back(n);
    return 0;
}
// Deletes the node it is given, as the note deletion does.
int16_t record_and_delete(Node n)
{
    visited.push_back(n);
    removevc(n);
    return 0;
}
// Puts a fresh copy of the node in its place.
int16_t record_and_replace(Node n)
{
    visited.push_back(n);
    Node copy = newOrlan(NOTE, 0);
    set_xselected(copy, 1);
    insertvc(copy, back(n));
    removevc(n);
    return 0;
}

class SelectionWalk : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        MODE = MUSIC_MODE;
        group_selected = 1;
        insertion_point = current_anno = NIL;
        visited.clear();
    }
    void TearDown() override
    {
        group_selected = 0;
        current_anno = NIL;
        MODE = MUSIC_MODE;
        PoolTest::TearDown();
    }
};

// Every voice's last system ends the page.
void end_pages(PieceBuilder &piece)
{
    for (int v = 0; v < voice_count; ++v)
        set_xendpage(piece[v].end(), 1);
}

} // namespace

// Two voices, the second note of voice 0 unselected, the last one on the
// next page: only the shown page is visited, voice by voice, and callbacks
// that delete or replace their node see every selected node once.
TEST_F(SelectionWalk, RangeWalkVisitsTheShownPageOnceEvenWhenCallbacksChangeTheList)
{
    for (auto callback : {record, record_and_delete, record_and_replace}) {
        PieceBuilder piece;
        VoiceBuilder &a = piece.voice();
        a.note(3).note(3).note(3).page().note(3);
        VoiceBuilder &b = piece.voice();
        b.rest(2).note(2);
        end_pages(piece);
        for (Node n : {a.notes[0], a.notes[2], a.notes[3], b.notes[0], b.notes[1]})
            set_xselected(n, 1);
        std::vector<Node> expect{a.notes[0], a.notes[2], b.notes[0], b.notes[1]};
        visited.clear();
        for_each_selected(callback);
        EXPECT_EQ(visited, expect);
        EXPECT_TRUE(reports.reports.empty());
    }
}

// A voice list without the end of its page is reported and ends the walk;
// a voice without a page start is passed over.
TEST_F(SelectionWalk, DamagedVoiceListsEndTheWalkWithAReport)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice();
    a.note(3);
    VoiceBuilder &b = piece.voice();
    b.note(3);
    VoiceBuilder &c = piece.voice();
    c.note(3);
    set_xendpage(a.end(), 0);
    set_next(a.end(), NIL); // a's end is not an end of page: runs to NIL
    page_start[2] = NIL;
    for (Node n : {a.notes[0], b.notes[0], c.notes[0]})
        set_xselected(n, 1);
    for_each_selected(record);
    EXPECT_EQ(visited, (std::vector<Node>{a.notes[0], b.notes[0]}));
    EXPECT_TRUE(reports.contains("Bad voice list: voice 0 has no end of page after its page start"));
}

TEST_F(SelectionWalk, InsertionPointOrNothingWithoutARange)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice();
    a.note(3).note(3);
    end_pages(piece);
    set_xselected(a.notes[0], 1);
    group_selected = 0;
    for_each_selected(record);
    EXPECT_TRUE(visited.empty());
    insertion_point = a.notes[1];
    for_each_selected(record);
    EXPECT_EQ(visited, std::vector<Node>{a.notes[1]});
    insertion_point = NIL;
}

// Annotation selection: the range in an annotation mode, else the single
// annotation, else (when asked) the two templates.
TEST_F(SelectionWalk, AnnotationWalkFallsBackToTheCurrentAnnotationAndTheTemplates)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice();
    a.node(TPARAM).node(PDATA).node(TEXT).note(3).node(LINE).node(PDATA).note(3);
    end_pages(piece);
    Node tparam = next(next(a.vinfo()));
    Node line = back(back(a.notes[1]));
    ASSERT_EQ(kind(tparam), TPARAM);
    ASSERT_EQ(kind(line), LINE);
    MODE = TEXT_MODE;
    set_xanno_selected(next(line), 1);
    set_xanno_selected(next(tparam), 1);
    for_each_selected_redraw(record, 0, 1);
    EXPECT_EQ(visited, (std::vector<Node>{tparam, line}));

    visited.clear();
    group_selected = 0;
    current_anno = line;
    for_each_selected_redraw(record, -1, 1);
    EXPECT_EQ(visited, std::vector<Node>{line});

    visited.clear();
    current_anno = NIL;
    for_each_selected_redraw(record, 0, 0);
    EXPECT_TRUE(visited.empty());
    for_each_selected_redraw(record, -1, 0);
    EXPECT_EQ(visited, (std::vector<Node>{template_text_anno, template_line_anno}));
}

// The continuation piece of a line is not selectable alone; it can only be
// deselected. A first piece and a text are flipped; a node that is neither
// a note nor an annotation is reported and left alone.
TEST_F(SelectionWalk, ToggleSelectsNotesAndAnnotationsButNotALineContinuation)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice();
    a.node(LINE).with([](Node n) { set_xline_ord(n, 1); }).node(PDATA);
    a.node(LINE).node(PDATA).note(3).node(CLEF);
    Node continuation = next(next(a.vinfo()));
    Node first = next(next(continuation));
    Node clef = a.last();
    // Annotations are toggled in the annotation modes.
    MODE = LINE_MODE;

    toggle_xselected(continuation);
    EXPECT_FALSE(anno_range_selected(continuation));
    set_xanno_selected(next(continuation), 1);
    toggle_xselected(continuation);
    EXPECT_FALSE(anno_range_selected(continuation));

    toggle_xselected(first);
    EXPECT_TRUE(anno_range_selected(first));
    MODE = MUSIC_MODE;
    toggle_xselected(a.notes[0]);
    EXPECT_EQ(xselected(a.notes[0]), 1u);
    toggle_xselected(a.notes[0]);
    EXPECT_EQ(xselected(a.notes[0]), 0u);

    toggle_xselected(clef);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].message.rfind("Expected anno in toggle_xselected, got ", 0), 0u);
    EXPECT_EQ(reports.reports[0].level, 4);
}

// A placed rest drawn as a combined rest takes the unplaced rests it stands
// for with it: across bar lines (2) or up to the bar line (1), never past
// the next placed rest.
TEST_F(SelectionWalk, ToggleOfACombinedRestFlipsTheRestsItStandsFor)
{
    struct Case {
        int combined;
        std::vector<bool> expect; // rests 1..4 selected afterwards
    };
    for (const Case &c : {Case{2, {true, true, false, false}}, Case{1, {true, false, false, false}},
                          Case{0, {false, false, false, false}}}) {
        PieceBuilder piece;
        VoiceBuilder &a = piece.voice();
        // rest0 (placed) rest1 | rest2 rest3 (placed) rest4
        a.rest(1).rest(1).bar().rest(1).rest(1).rest(1).layout();
        set_xscrhdx(ntdata_of(a.notes[0]), 100);
        set_xscrrestchar(ntdata_of(a.notes[0]), uint32_t(c.combined));
        set_xscrhdx(ntdata_of(a.notes[3]), 300);
        toggle_xselected(a.notes[0]);
        EXPECT_EQ(xselected(a.notes[0]), 1u);
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(bool(xselected(a.notes[i])), c.expect[i - 1]) << c.combined << " rest " << i;
        toggle_xselected(a.notes[0]);
        for (int i = 0; i <= 4; ++i)
            EXPECT_EQ(xselected(a.notes[i]), 0u) << c.combined << " rest " << i;
    }
}

TEST_F(SelectionWalk, RememberFirstSelectedKeepsAPlacedNote)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice();
    a.note(3).note(3).note(3).layout();
    set_xscrhdx(ntdata_of(a.notes[1]), 100);
    first_selected = NIL;
    remember_first_selected(a.notes[0]);
    remember_first_selected(a.notes[1]);
    remember_first_selected(a.notes[2]);
    EXPECT_EQ(first_selected, a.notes[1]);
    first_selected = NIL;
}

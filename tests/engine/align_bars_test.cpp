// Align Bars on a two-system page as last shown: the refusals, and chords
// pinned so that the selected bar lines meet.
#include <gtest/gtest.h>

#include "../model/undo_fixture.h"
#include "documents/header.h"
#include "engine/align_bars.h"
#include "params/param_table.h"
#include "params/symbol_metrics.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"
#include "toolbox/globals.h"

namespace {

// System 0: n0 | n1 | n2, system 1: n3 | n4; the bar lines were shown at
// x 500 and 600 on system 0 and 700 on system 1, each note 20 after its bar.
class AlignBars : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ASSERT_TRUE(start_test_frame());
        events_started = true;
        VoiceBuilder &v = piece.voice();
        // Adds a bar line and stores the x at which it counts as last shown, since no real drawing
        // takes place here.
        auto bar = [&](int16_t x) { v.bar().with([x](Node b) { set_xscrbarx(b, x); }); };
        v.note(3);
        bar(500);
        v.note(3);
        bar(600);
        v.note(3).system().note(3);
        bar(700);
        v.note(3).page().layout();
        // The first note of each system has no bar line before it on that system and stands at
        // 300; the others are 20 past their bars, as 520 is past 500.
        const int16_t xs[] = {300, 520, 620, 300, 720};
        const int16_t ys[] = {900, 900, 900, 400, 400};
        for (size_t i = 0; i < v.notes.size(); ++i) {
            set_xscrhdx(ntdata_of(v.notes[i]), xs[i]);
            set_xscrhdy(ntdata_of(v.notes[i]), ys[i]);
        }
        notes = v.notes;
        header_defaults();
        param_table_init(ParamTableInputs{});
        // One chain per system, each note a chord of its own. They must match the two staves set
        // in pstaves below.
        StaffChain(0, 0).chord({notes[0]}).chord({notes[1]}).chord({notes[2]});
        StaffChain(1, 0).chord({notes[3]}).chord({notes[4]});
        pstaves = 2;
        page_pixels.width = 800;
        piece_start[0] = page_start[0] = v.head();
        head = v.head();
        PARTIALLY_FORMATTED = 0;
        group_selected = 1;
    }
    void TearDown() override
    {
        // These globals point into the test's own piece, so they are cleared before the base
        // fixture takes it down.
        piece_start[0] = page_start[0] = NIL;
        group_selected = 0;
        PARTIALLY_FORMATTED = 0;
        pstaves = 0;
        page_pixels = {};
        clear_layout_records();
        UndoTest::TearDown();
    }
    // Clears every note before setting the listed ones, so select({}) deselects all. It leaves
    // group_selected alone, which a test must set to match.
    void select(std::initializer_list<int> which)
    {
        for (Node n : notes)
            set_xselected(n, 0);
        for (int i : which)
            set_xselected(notes[size_t(i)], 1);
    }
    PieceBuilder piece;
    std::vector<Node> notes;
    Node head;
};

} // namespace

TEST_F(AlignBars, RefusalsChangeNothing)
{
    // Each case breaks one rule: formatting still pending, note 0 with no bar line before it,
    // notes 1 and 2 both on system 0, and lastly two bars on system 0 although system 1 is
    // represented too.
    static const struct {
        bool pending_format;
        std::initializer_list<int> selected;
        const char *message;
    } cases[] = {
        {true, {1, 4},
         "Align Bar can only be used after the screen is up to date (after the cursor returns to normal)."},
        {false, {0, 4}, "Some of your selected notes are not preceded by bar lines, so Align Bars cannot be used."},
        {false, {1, 2}, "You must select notes from several systems to align bar lines!"},
        {false, {1, 2, 4},
         "You have selected two different bar lines on one system!  You must select only one bar line per system "
         "for Align Bars."},
    };
    const auto before = snapshot(head);
    for (const auto &c : cases) {
        // Emptied for each case so that the count of one below belongs to this refusal alone.
        reports.reports.clear();
        PARTIALLY_FORMATTED = c.pending_format;
        select(c.selected);
        align_bars();
        ASSERT_EQ(reports.reports.size(), 1u) << c.message;
        EXPECT_EQ(reports.reports[0].message, c.message);
        EXPECT_EQ(reports.reports[0].level, 2);
    }
    // The snapshot was taken with nothing selected, so the selection has to go before the two are
    // compared.
    select({});
    EXPECT_EQ(snapshot(head), before);
}

TEST_F(AlignBars, SelectedBarsMeetAtTheChosenOneAndOneUndoRemovesTheZones)
{
    EXPECT_EQ(chord_bar_x(notes[1]), 500);
    EXPECT_EQ(chord_bar_x(notes[0]), NO_BAR_X);
    select({1, 4});
    // Taken with notes 1 and 4 selected, which is why the same selection is made again after the
    // undo and before comparing.
    const auto before = snapshot(head);
    static const struct {
        int16_t radio;
        // The chords are pinned, not the bars: meeting at the bar at 500 puts both chords at 520,
        // and meeting at the one at 700 puts them at 720.
        int16_t pinned_x; // where both chords are pinned
    } cases[] = {{5, 520}, {6, 520}, {7, 720}};
    for (const auto &c : cases) {
        // A value left set would make align_bars refuse, as the test above shows.
        PARTIALLY_FORMATTED = 0;
        group_selected = 1; // Undo leaves nothing selected
        select({1, 4});
        start_undo_group(0);
        DialogDriver driver;
        driver.click(c.radio).click(1);
        align_bars();
        for (const auto &r : reports.reports)
            ADD_FAILURE() << r.message;
        const Node z1 = findfirst(ZONE, notes[1], ENDSYST), z4 = findfirst(ZONE, notes[4], ENDSYST);
        ASSERT_TRUE(z1 && z4);
        // Both chords are pinned at one page x, each as a share of its
        // own system's line.
        for (const auto &[zone, staff] : {std::pair{z1, 0}, std::pair{z4, 1}}) {
            const int left = system_left_x(int16_t(staff)), right = system_right_x(int16_t(staff));
            // Also keeps the division below from having a zero divisor.
            ASSERT_LT(left, right);
            // Integer division drops the fraction. On a system from 100 to 700, for example, x 520
            // would be 420 * 1000 / 600 = 700 permil; a system with other edges gets another share
            // for the same x.
            EXPECT_EQ(xzone_xpermil(zone), (c.pinned_x - left) * 1000 / (right - left)) << "radio " << c.radio;
        }
        start_undo_group(0);
        menu_undo_redo(1);
        select({1, 4});
        EXPECT_EQ(snapshot(head), before) << "radio " << c.radio;
    }
}

TEST_F(AlignBars, EqualSpaceSpreadsTheBarsOfSystemsWithoutMeasureRests)
{
    group_selected = 0;
    select({});
    set_xrest(notes[3], 1);
    set_xrestchar(ntdata_of(notes[3]), 1); // system 1 holds a whole-measure rest
    // Taken after the rest is set up, so that undo is held to removing the zones and not the rest.
    const auto before = snapshot(head);
    start_undo_group(0);
    {
        DialogDriver driver;
        driver.click(1); // Equal Space is the only choice without a selection
        align_bars();
    }
    for (const auto &r : reports.reports)
        ADD_FAILURE() << r.message;
    // Note 0 has no bar line before it, notes 1 and 2 follow the two bars of system 0, and system
    // 1 is left out because of its measure rest, even though note 4 follows a bar.
    const bool zoned[] = {false, true, true, false, false};
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(bool(findfirst(ZONE, notes[i], ENDSYST)), zoned[i]) << "note " << i;
    const Node z1 = findfirst(ZONE, notes[1], ENDSYST), z2 = findfirst(ZONE, notes[2], ENDSYST);
    ASSERT_TRUE(z1 && z2);
    // Spreading must keep the bars in order: the chord after the second bar lies further along the
    // line than the one after the first.
    EXPECT_LT(xzone_xpermil(z1), xzone_xpermil(z2));
    start_undo_group(0);
    menu_undo_redo(1);
    EXPECT_EQ(snapshot(head), before);
}

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "note_edit_support.h"
#include "editing/note_updates.h"
#include "model/fields.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/searches.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "support/piece_builder.h"
#include "support/internal_reports.h"

namespace {

// The voice's notes as rhythm() gives them, the notes of one voice chord
// joined by '+', bars as '|'.
std::string chords(Node head)
{
    std::string s;
    bool in_chord = false;
    for (Node n = head; n; n = next(n)) {
        if (raw_kind(n) == BAR) {
            s += " |";
            continue;
        }
        if (raw_kind(n) != NOTE)
            continue;
        s += in_chord ? "+" : s.empty() ? "" : " ";
        Node end = next(n);
        set_next(n, NIL); // rhythm() of this note alone
        s += rhythm(n);
        set_next(n, end);
        in_chord = !xendvcd(n);
    }
    return s;
}

// Selected in a range on the shown page: placed and flagged.
void range_select(std::initializer_list<Node> notes)
{
    for (Node n : notes) {
        set_xscrhdx(ensure_ntdata(n), 100);
        set_xselected(n, 1);
    }
    group_selected = 1;
}

using DeleteNotes = UndoTest;

const char *const EMPTY_MEASURE =
    "You cannot do this because it would leave an empty measure for one of the voices.  To stop printing a part, "
    "use Don't Print in the Parts and Voices... menu option.  To delete measures, use the Delete Measures... menu "
    "option.";

} // namespace

// Clear > Note on the insertion point or a range: what is left of the
// voice, undone and redone byte for byte.
TEST_F(DeleteNotes, DeletedNotesLeaveRestsOrTakeTheirTime)
{
    struct Case {
        const char *what;
        std::function<void(VoiceBuilder &)> voice;
        std::function<void(VoiceBuilder &)> select;
        int16_t taketime;
        const char *expect; // null: refused with the empty-measure message
    };
    auto at = [](int i) { return [i](VoiceBuilder &v) { insertion_point = v.notes[size_t(i)]; }; };
    auto range = [](std::initializer_list<int> list) {
        return [ix = std::vector<int>(list)](VoiceBuilder &v) {
            for (int i : ix)
                range_select({v.notes[size_t(i)]});
        };
    };
    auto eighth_in_quarter = [](VoiceBuilder &v) { v.note(4).chord(3).note(3).note(2).bar().note(1); };
    auto chord_of_quarters = [](VoiceBuilder &v) { v.note(3).note(3).chord(3).note(2).bar().note(1); };
    const Case cases[] = {
        // The chord lasts as long as its shortest note.
        {"the only shortest note of a chord leaves its rest", eighth_in_quarter, at(0), 0, "n3+r4 n3 n2 | n1"},
        {"a longer note of a chord leaves none", eighth_in_quarter, at(1), 0, "n4 n3 n2 | n1"},
        {"taking its time, the shortest leaves none", eighth_in_quarter, at(0), 1, "n3 n3 n2 | n1"},
        {"one of equal notes leaves the others", chord_of_quarters, at(1), 0, "n3 n3 n2 | n1"},
        {"a chord partly selected loses only the selected note", chord_of_quarters, range({2}), 0,
         "n3 n3 n2 | n1"},
        {"a whole chord leaves a rest", chord_of_quarters, range({1, 2}), 0, "n3 r3 n2 | n1"},
        {"two whole chords leave rests of their time", chord_of_quarters, range({1, 2, 3}), 0, "n3 r3 r2 | n1"},
        {"a whole chord taking its time", chord_of_quarters, range({1, 2}), 1, "n3 n2 | n1"},
        {"the single note at the insertion point", chord_of_quarters, at(0), 0, "r3 n3+n3 n2 | n1"},
        // A dotted note's rest is dotted; a whole dotted chord leaves its time.
        {"the only shortest note, dotted, leaves a dotted rest",
         [](VoiceBuilder &v) { v.note(3).dots(1).chord(2).note(4).note(2).bar().note(1); }, at(0), 0,
         "n2+r3. n4 n2 | n1"},
        {"a dotted note longer than the chord leaves none",
         [](VoiceBuilder &v) { v.note(3).chord(3).dots(1).note(3).note(2).bar().note(1); }, at(1), 0,
         "n3 n3 n2 | n1"},
        {"the plain quarter beside a dotted one leaves its rest",
         [](VoiceBuilder &v) { v.note(3).chord(3).dots(1).note(3).note(2).bar().note(1); }, at(0), 0,
         "n3.+r3 n3 n2 | n1"},
        {"a whole dotted chord leaves rests of its time",
         [](VoiceBuilder &v) { v.note(3).dots(1).chord(3).dots(1).note(4).note(2).bar().note(1); }, range({0, 1}),
         0, "r4 r3 n4 n2 | n1"},
        {"a whole dotted chord taking its time",
         [](VoiceBuilder &v) { v.note(3).dots(1).chord(3).dots(1).note(4).note(2).bar().note(1); }, range({0, 1}),
         1, "n4 n2 | n1"},
        {"a dotted triplet note leaves its tuplet rest",
         [](VoiceBuilder &v) { v.note(3).dots(1).tuplet(3, 2).chord(2).note(2).note(3).bar().note(1); }, at(0), 0,
         "n2+r3./3 n2 n3 | n1"},
        {"a grace note takes no time with it", [](VoiceBuilder &v) { v.note(4).grace().note(1).bar(); }, at(0), 0,
         "n1 |"},
        {"emptying a measure is refused", chord_of_quarters, range({0, 1, 2, 3}), 1, nullptr},
        {"emptying it at the insertion point too", [](VoiceBuilder &v) { v.note(1).bar().note(1); }, at(0), 1,
         nullptr},
        {"a measure of grace notes only counts as empty",
         [](VoiceBuilder &v) { v.note(4).grace().note(1).bar(); }, at(1), 1, nullptr},
    };
    for (const Case &c : cases) {
        ReportCapture local;
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.time(4, 4);
        c.voice(v);
        set_xendpage(v.end(), 1);
        c.select(v);
        auto before = image(v.head());
        const std::string before_text = chords(v.head());
        start_undo_group(0);
        delete_notes(c.taketime);
        if (!c.expect) {
            EXPECT_EQ(chords(v.head()), before_text) << c.what;
            ASSERT_EQ(local.reports.size(), 1u) << c.what;
            EXPECT_EQ(local.reports[0].message, EMPTY_MEASURE) << c.what;
            EXPECT_EQ(local.reports[0].level, 2) << c.what;
        } else {
            EXPECT_TRUE(local.reports.empty()) << c.what;
            EXPECT_EQ(chords(v.head()), c.expect) << c.what;
            EXPECT_EQ(insertion_point, NIL) << c.what;
            auto after = image(v.head());
            menu_undo_redo(1);
            EXPECT_EQ(image(v.head()), before) << c.what << ": undone";
            menu_undo_redo(0);
            EXPECT_EQ(image(v.head()), after) << c.what << ": redone";
        }
        insertion_point = NIL;
        group_selected = 0;
        forget_undo(1);
    }
}

// Chords no rest can stand for (two 128ths of an 11-tuplet, 46 ticks
// each) stay, unselected, with one report, where the walk would otherwise
// find them again after every restart.
TEST_F(DeleteNotes, ARangeDeleteThatCannotMakeItsRestsStopsWithOneReport)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(8).tuplet(11, 4).note(8).tuplet(11, 4).note(3).bar();
    set_xendpage(v.end(), 1);
    range_select({v.notes[0], v.notes[1]});
    const std::string before = chords(v.head());
    start_undo_group(0);
    delete_notes(0);
    EXPECT_EQ(chords(v.head()), before);
    EXPECT_FALSE(xselected(v.notes[0]));
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].message, "Unable to make a rest of right length to fill time gap.");
    reports.reports.clear();
}

// Rests in a gap of time: before the bar, or before the NIFF marks in front
// of it; hidden when asked; in the tuplets another voice uses there (a
// plain rest fits no part of what a triplet eighth leaves).
TEST_F(DeleteNotes, FillTimeGapPutsRestsBeforeTheLocationAndItsMarks)
{
    struct Case {
        const char *what;
        bool triplet; // the voice ends on a triplet eighth, the other plays them
        bool marks;
        int16_t hidden;
        const char *expect;
    };
    const Case cases[] = {
        {"before the bar", false, false, 0, "n2 r2 |"},
        {"hidden, before the marks", false, true, 1, "n2 r2 |"},
        {"in the triplets of another voice", true, false, 0, "n2 n4/3 r4/3 r4/3 r3 |"},
    };
    for (const Case &c : cases) {
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.time(4, 4).note(2);
        if (c.triplet)
            v.note(4).tuplet(3, 8);
        if (c.marks)
            v.node(NIFFT).node(NIFFX);
        v.bar();
        VoiceBuilder &w = piece.voice();
        w.time(4, 4).note(2).note(4).tuplet(3, 8).note(4).tuplet(3, 8).note(4).tuplet(3, 8).note(3).bar();
        time_nodes[0] = NIL;
        time_nodes[1] = c.triplet ? w.notes[1] : NIL;
        const int32_t t = c.triplet ? 32768 + 5461 : 32768;
        Node bar = v.last();
        auto before = image(v.head());
        start_undo_group(0);
        ASSERT_EQ(fill_time_gap(bar, t, 65536 - t, c.hidden), 1) << c.what;
        EXPECT_EQ(chords(v.head()), c.expect) << c.what;
        Node rest = v.notes.back();
        while (raw_kind(rest) != NOTE || !xrest(rest))
            rest = next(rest);
        EXPECT_EQ(int(xhider(rest)), c.hidden) << c.what;
        if (c.marks) {
            EXPECT_EQ(raw_kind(back(bar)), NIFFX) << c.what << ": the rests come before the marks";
        }
        menu_undo_redo(1);
        EXPECT_EQ(image(v.head()), before) << c.what << ": undone";
        forget_undo(1);
    }
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(DeleteNotes, BadArgumentsAreReportedAndChangeNothing)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(1).bar();
    auto before = image(v.head());
    EXPECT_EQ(restify(v.notes[0], v.notes[0], -1), 0);
    EXPECT_EQ(restify(NIL, v.notes[0], 100), 0);
    EXPECT_EQ(fill_time_gap(v.last(), 0, 0, 0), 0);
    EXPECT_EQ(fill_time_gap(NIL, 0, 100, 0), 0);
    EXPECT_EQ(image(v.head()), before);
    ASSERT_EQ(reports.reports.size(), 4u);
    for (const auto &r : reports.reports)
        EXPECT_EQ(r.level, 4);
    EXPECT_EQ(reports.reports[1].message.rfind("Bad restify() parameter", 0), 0u);
    EXPECT_EQ(reports.reports[3].message.rfind("Bad fill_time_gap() parameter", 0), 0u);
    reports.reports.clear();
}

// Clear > Note is one step of Undo of its own; an item the submenu does
// not have is an internal error.
TEST_F(DeleteNotes, ClearNoteIsOneUndoStep)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(2).note(2).bar();
    auto before = image(v.head());
    insertion_point = v.notes[0];
    do_clear_menu(clear_item::NOTE);
    EXPECT_EQ(chords(v.head()), "r2 n2 |");
    menu_undo_redo(1);
    EXPECT_EQ(image(v.head()), before);
    EXPECT_TRUE(reports.reports.empty());

    do_clear_menu(99);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 4);
    EXPECT_EQ(reports.reports[0].message, "Item 99 in Clear submenu unrecognized!");
    reports.reports.clear();
}

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../model/undo_fixture.h"
#include "note_edit_support.h"
#include "editing/editing_services.h"
#include "editing/note_updates.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/searches.h"
#include "support/piece_builder.h"
#include "support/internal_reports.h"

namespace {

using ReplaceNotes = UndoTest;

} // namespace

// Entering a note at the insertion point: the chords it replaces, the
// rests it leaves, where the insertion point lands; undone and redone byte
// for byte.
TEST_F(ReplaceNotes, ANewNoteTakesTheTimeOfTheChordsItNeedsAndLeavesRests)
{
    struct Case {
        const char *what;
        std::function<void(VoiceBuilder &)> voice;
        int at;
        std::function<Node()> note;
        int16_t add;
        const char *expect;
    };
    auto quarters = [](VoiceBuilder &v) { v.note(3).note(3).note(3).note(3).bar().note(1); };
    const Case cases[] = {
        {"a quarter for a quarter of the same triplet",
         [](VoiceBuilder &v) { v.note(3).tuplet(3, 8).note(3).tuplet(3, 8).note(3).tuplet(3, 8).note(2).bar(); },
         1, [] { return new_note(3, 3, 8); }, 0, "n3/3 n3/3 n3/3* n2"},
        {"a half for a quarter and two eighths", [](VoiceBuilder &v) { v.note(3).note(4).note(4).note(2).bar(); },
         0, [] { return new_note(2); }, 0, "n2 n2*"},
        {"a quarter at a half leaves a quarter rest", [](VoiceBuilder &v) { v.note(2).note(2).bar(); }, 0,
         [] { return new_note(3); }, 0, "n3 r3* n2"},
        {"a triplet eighth at a quarter leaves triplet eighth rests", quarters, 0,
         [] { return new_note(4, 3, 8); }, 0, "n4/3 r4/3* r4/3 n3 n3 n3 n1"},
        {"a grace note goes before the chord", quarters, 1,
         [] {
             Node g = new_note(4);
             set_xgrace(g, 1);
             return g;
         },
         0, "n3 n4g n3* n3 n3 n1"},
        {"a quarter added to a half chord leaves a rest after it", [](VoiceBuilder &v) { v.note(2).note(2).bar(); },
         0, [] { return new_note(3); }, 1, "n2 n3 r3* n2"},
        {"a quarter added to a quarter chord", quarters, 2, [] { return new_note(3); }, 1, "n3 n3 n3 n3 n3* n1"},
    };
    for (const Case &c : cases) {
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.time(4, 4);
        c.voice(v);
        auto before = image(v.head());
        insertion_point = v.notes[size_t(c.at)];
        Node n = c.note();
        start_undo_group(0);
        ASSERT_EQ(replace_notes(n, n, c.add, 0, 0, 1), 1) << c.what;
        EXPECT_EQ(rhythm(v.head()), c.expect) << c.what;
        auto after = image(v.head());
        menu_undo_redo(1);
        EXPECT_EQ(image(v.head()), before) << c.what << ": undone";
        menu_undo_redo(0);
        EXPECT_EQ(image(v.head()), after) << c.what << ": redone";
        forget_undo(1);
    }
    EXPECT_TRUE(reports.reports.empty());
}

// A note that does not fit before the bar, the system end or a change of
// staff is refused (reported only when asked), and so is a note without
// time, which would otherwise replace every chord up to the bar; the
// voice is unchanged and the new note freed.
TEST_F(ReplaceNotes, ANoteThatDoesNotFitIsRefusedAndFreed)
{
    // The note without time (a tuplet factor of 0) is reported as it is measured, before it is refused.
    InternalReportsExpected provoked;
    struct Case {
        const char *what;
        std::function<void(VoiceBuilder &)> voice;
        std::function<Node()> note;
        int16_t report;
        const char *message; // null: no report
    };
    auto dotted_half = [] {
        Node n = new_note(2);
        set_xdots(n, 1);
        return n;
    };
    const char *measure = "Not enough time in measure to insert note.";
    const Case cases[] = {
        {"dotted half at the last quarter", [](VoiceBuilder &v) { v.note(3).note(3).bar(); }, dotted_half, 1,
         measure},
        {"silently", [](VoiceBuilder &v) { v.note(3).note(3).bar(); }, dotted_half, 0, nullptr},
        {"at the system end", [](VoiceBuilder &v) { v.note(3).note(3).system(); }, dotted_half, 1,
         "Not enough time on system to insert this note."},
        {"before another staff", [](VoiceBuilder &v) { v.note(3).note(3).print(1).note(3); }, dotted_half, 1,
         "Not enough time to insert this note before a new specification made with the Parts and Voices... menu "
         "option."},
        {"a note without time", [](VoiceBuilder &v) { v.note(3).note(3).bar(); },
         [] { return new_note(3, 0, 4); }, 0, "This note has no duration, so it cannot be entered."},
    };
    for (const Case &c : cases) {
        ReportCapture local;
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.time(4, 4).note(3).note(3);
        c.voice(v);
        auto before = image(v.head());
        const int32_t used = nodes_in_use();
        insertion_point = v.notes[3];
        Node n = c.note();
        start_undo_group(0);
        EXPECT_EQ(replace_notes(n, n, 0, 0, 0, c.report), 0) << c.what;
        EXPECT_EQ(image(v.head()), before) << c.what;
        EXPECT_EQ(nodes_in_use(), used) << c.what << ": the new note is freed";
        if (c.message) {
            EXPECT_TRUE(local.contains(c.message)) << c.what;
            EXPECT_EQ(local.reports.back().level, 2) << c.what;
        } else {
            EXPECT_TRUE(local.reports.empty() || local.reports.back().level == 4) << c.what;
        }
        forget_undo(1);
    }
}

// A replace whose end is not after its start (another voice's note) stops
// with one report, the voice as it was and the new list freed.
TEST_F(ReplaceNotes, AReplaceThatNeverReachesItsEndChangesNothing)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice();
    a.time(4, 4).note(3).note(3).bar();
    VoiceBuilder &b = piece.voice();
    b.time(4, 4).note(2).bar();
    auto before = image(a.head());
    const int32_t used = nodes_in_use();
    Node n = new_note(3);
    start_undo_group(0);
    do_Orlan_update(REPLACE_RUN, n, n, a.notes[1], b.notes[0], 0);
    EXPECT_EQ(image(a.head()), before);
    EXPECT_EQ(nodes_in_use(), used);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].message, "bad delend in do_Orlan_update (replace)");
}

// Long-short pairs within a beat: a triplet pair reads as two eighths, and
// triplet, straight and dotted pairs play long-short with the pair's total
// playing time kept. Pairs off the beat or across a system break stay.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "../model/undo_fixture.h"
#include "note_edit_support.h"
#include "documents/header.h"
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/durations.h"
#include "model/fields.h"
#include "params/param_table.h"
#include "support/piece_builder.h"

namespace {

class RhythmPairs : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        header_defaults();
        param_table_init(ParamTableInputs{});
    }
    void TearDown() override
    {
        header_defaults();
        UndoTest::TearDown();
    }
};

// Each note plays its notated time to the next chord.
void notated_times(VoiceBuilder &v)
{
    for (Node n : v.notes)
        set_xttn(n, uint32_t(durashn(n, 1)));
}

} // namespace

TEST_F(RhythmPairs, PairsOnTheBeatPlayLongShort)
{
    struct Case {
        const char *what;
        std::function<void(VoiceBuilder &)> build; // the pair is notes[first], notes[first + 1]
        int first;
        bool changed;
        int l1, l2;      // the pair's playing times after
        int lgval1, tupl1; // the first note's notation after
    };
    const Case cases[] = {
        {"triplet quarter and eighth", [](VoiceBuilder &v) { v.note(3).tuplet(3, 8).note(4).tuplet(3, 8); }, 0, true,
         10922, 5462, 4, 1},
        {"two eighths on the beat", [](VoiceBuilder &v) { v.note(4).note(4); }, 0, true, 10922, 5462, 4, 1},
        {"two eighths on beat 2", [](VoiceBuilder &v) { v.note(3).note(4).note(4); }, 1, true, 10922, 5462, 4, 1},
        {"two eighths off the beat", [](VoiceBuilder &v) { v.note(4).note(4).note(4); }, 1, false, 8192, 8192, 4, 1},
        {"dotted quarter and eighth on beat 1", [](VoiceBuilder &v) { v.note(3).dots(1).note(4); }, 0, true, 27306,
         5462, 3, 1},
        {"an eighth and a quarter", [](VoiceBuilder &v) { v.note(4).note(3); }, 0, false, 8192, 16384, 4, 1},
        {"a pair across a system break", [](VoiceBuilder &v) { v.note(4).system().note(4); }, 0, false, 8192, 8192,
         4, 1},
    };
    for (const Case &c : cases) {
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.time(4, 4);
        c.build(v);
        v.bar();
        notated_times(v);
        Node a = v.notes[size_t(c.first)], b = v.notes[size_t(c.first) + 1];
        const int total = int(xttn(a) + xttn(b));
        EXPECT_EQ(convert_rhythm_pairs(a), c.changed ? 1 : 0) << c.what;
        EXPECT_EQ(int(xttn(a)), c.l1) << c.what;
        EXPECT_EQ(int(xttn(b)), c.l2) << c.what;
        if (c.changed) {
            EXPECT_EQ(int(xttn(a) + xttn(b)), total) << c.what << ": the span is kept";
            // Unmarked notes play the default 90% of their new times.
            EXPECT_EQ(xlength(a), c.l1 * 90 / 100) << c.what;
            EXPECT_EQ(xlength(b), c.l2 * 90 / 100) << c.what;
        }
        EXPECT_EQ(int(xlgval(a)), c.lgval1) << c.what;
        EXPECT_EQ(int(xtupl(a)), c.tupl1) << c.what;
        EXPECT_EQ(xtupl(b), 1u) << c.what;
    }
    EXPECT_TRUE(reports.reports.empty());
}

// A chord pair: every note is recorded for undo, only the chord's last
// note holds the time to the next chord, and Undo restores it all.
TEST_F(RhythmPairs, ChordsOfThePairAreRewrittenAndUndoneTogether)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(3, 30).tuplet(3, 8).chord(3, 34).tuplet(3, 8).note(4, 30).tuplet(3, 8).note(2).bar();
    notated_times(v);
    set_xttn(v.notes[0], 0); // the chord's time is on its last note
    const auto before = image(v.head());
    start_undo_group(0);
    EXPECT_EQ(convert_rhythm_pairs(v.notes[0]), 1);
    for (Node n : {v.notes[0], v.notes[1], v.notes[2]}) {
        EXPECT_EQ(xlgval(n), 4u);
        EXPECT_EQ(xtupl(n), 1u);
        EXPECT_EQ(xintimeof(n), 4u);
    }
    EXPECT_EQ(xttn(v.notes[0]), 0u);
    EXPECT_EQ(xttn(v.notes[1]), 10922u);
    EXPECT_EQ(xttn(v.notes[2]), 5462u);
    menu_undo_redo(1);
    EXPECT_EQ(image(v.head()), before);
}

// Swing All Eighths: every pair of every voice, the selection aside.
TEST_F(RhythmPairs, WithShiftEveryPairOfThePieceIsConverted)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice("A"), &b = piece.voice("B", 1);
    a.time(4, 4).note(4).note(4).note(3).note(2).bar();
    b.time(4, 4).note(2).note(3).tuplet(3, 8).note(4).tuplet(3, 8).note(3).bar();
    for (VoiceBuilder *v : {&a, &b})
        notated_times(*v);
    OrlanDirty = 0;
    start_undo_group(0);
    swing_eighths(true);
    EXPECT_EQ(xttn(a.notes[0]), 10922u);
    EXPECT_EQ(xttn(a.notes[1]), 5462u);
    EXPECT_EQ(xttn(a.notes[2]), 16384u) << "a quarter and a half are no pair";
    EXPECT_EQ(xlgval(b.notes[1]), 4u);
    EXPECT_EQ(xtupl(b.notes[1]), 1u);
    EXPECT_EQ(xttn(b.notes[1]) + xttn(b.notes[2]), 16384u);
    EXPECT_EQ(OrlanDirty, 1);
}

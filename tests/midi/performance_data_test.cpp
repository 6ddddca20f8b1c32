/*
 * Runs the Modify Playback, Earlier/Later and pedal commands on small built pieces and checks the
 * performance fields they leave behind. The first two tests are tables: a case prepares a note,
 * runs one command inside an undo group and compares the result with worked numbers. Expected
 * values depend on the step sizes the fixture sets, so changing a step there means recomputing the
 * tables. Where undo is checked, the snapshot is taken after the preparation and before the
 * command, so it must match again after a single undo.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "../model/undo_fixture.h"
#include "documents/header.h"
#include "midi/midi_services.h"
#include "midi/modify_playback.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/pool.h"
#include "params/param_table.h"
#include "support/piece_builder.h"

namespace {

class PerformanceData : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        // Volume moves by 10 and pitch by 20 fraction units. Length uses 5 as a percentage and
        // start time 25 as a percentage of a sixteenth.
        set_perform_word(PERF_VOLUME_STEP, 10);
        set_perform_word(PERF_PITCH_STEP, 20);
        set_perform_word(PERF_LENGTH_STEP, 5);
        set_perform_word(PERF_START_STEP, 25);
    }
};

// Packs the semitone above the low 8 bits and the fraction into them. The stepping cases carry at
// 200 fractions to a semitone, not 256: 60/190 plus 20 becomes 61/10. Adding to the packed word
// directly would therefore give a wrong pitch near a semitone's edge.
uint32_t pitch(int semitone, int fraction) { return uint32_t(semitone * 256 + fraction); }

} // namespace

// One selected note under each Modify Playback and Play Octave command: the
// changed field, its limits, the hand-set marks; undone in one step.
TEST_F(PerformanceData, ModifyPlaybackChangesOneFieldWithinItsLimits)
{
    struct Case {
        const char *what;
        int16_t (*command)(Node);
        // Runs ahead of the snapshot, so its edits belong to the state that undo must bring back.
        std::function<void(Node)> before;
        std::function<void(Node)> check;
    };
    const Case cases[] = {
        {"higher carries into the semitone", raise_note_pitch, [](Node n) { set_xpitch(n, pitch(60, 190)); },
         [](Node n) {
             EXPECT_EQ(xpitch(n), pitch(61, 10));
             EXPECT_TRUE(xmodpitch(n));
         }},
        {"higher stops at the top semitone", raise_note_pitch, [](Node n) { set_xpitch(n, pitch(127, 199)); },
         [](Node n) { EXPECT_EQ(xpitch(n), pitch(127, 199)); }},
        {"lower borrows from the semitone", lower_note_pitch, [](Node n) { set_xpitch(n, pitch(60, 10)); },
         [](Node n) { EXPECT_EQ(xpitch(n), pitch(59, 190)); }},
        {"lower stops at the bottom", lower_note_pitch, [](Node n) { set_xpitch(n, pitch(0, 10)); },
         [](Node n) { EXPECT_EQ(xpitch(n), pitch(0, 0)); }},
        {"louder holds at 200", louder_note, [](Node n) { set_xvolume(n, 195); },
         [](Node n) {
             // 195 + 10 would be 205, so the value is held at the limit and the hand-set mark is
             // still made.
             EXPECT_EQ(xvolume(n), 200u);
             EXPECT_TRUE(xmodvol(n));
         }},
        {"softer holds at 0", softer_note, [](Node n) { set_xvolume(n, 5); },
         [](Node n) { EXPECT_EQ(xvolume(n), 0u); }},
        {"shorter by the step", shorter_note, [](Node n) { set_xlength(n, 1050); },
         [](Node n) { EXPECT_EQ(xlength(n), 1000); }},
        {"longer past 32 bits holds", longer_note, [](Node n) { set_xlength(n, INT32_MAX - 10); },
         [](Node n) { EXPECT_EQ(xlength(n), INT32_MAX); }},
        {"an octave higher", play_octave_higher, [](Node n) { set_xpitch(n, pitch(60, 0)); },
         [](Node n) { EXPECT_EQ(xpitch(n), pitch(72, 0)); }},
        {"no octave higher from 29440", play_octave_higher, [](Node n) { set_xpitch(n, 29440); },
         [](Node n) { EXPECT_EQ(xpitch(n), 29440u); }},
        {"no octave lower from 3072", play_octave_lower, [](Node n) { set_xpitch(n, 3072); },
         [](Node n) { EXPECT_EQ(xpitch(n), 3072u); }},
        {"an octave lower", play_octave_lower, [](Node n) { set_xpitch(n, pitch(60, 50)); },
         [](Node n) { EXPECT_EQ(xpitch(n), pitch(48, 50)); }},
        // The last pitch word each way that still moves.
        {"an octave higher from 29439", play_octave_higher, [](Node n) { set_xpitch(n, 29439); },
         [](Node n) { EXPECT_EQ(xpitch(n), 29439u + 3072u); }},
        {"an octave lower from 3073", play_octave_lower, [](Node n) { set_xpitch(n, 3073); },
         [](Node n) { EXPECT_EQ(xpitch(n), 1u); }},
        {"paste volume", paste_note_volume,
         [](Node n) {
             // Note and template start with different values, so the check can only pass if the
             // template's value reached the note.
             set_xvolume(n, 60);
             set_xvolume(template_note, 130);
         },
         [](Node n) { EXPECT_EQ(xvolume(n), 130u); }},
        {"paste pitch", paste_note_pitch,
         [](Node n) {
             set_xpitch(n, pitch(60, 0));
             set_xpitch(template_note, pitch(64, 50));
         },
         [](Node n) {
             EXPECT_EQ(xpitch(n), pitch(64, 50));
             EXPECT_TRUE(xmodpitch(n));
         }},
    };
    for (const Case &c : cases) {
        // A fresh piece for each case keeps one command's edits out of the next.
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.time(4, 4).note(3).note(3).bar();
        Node n = v.notes[1];
        c.before(n);
        auto before = snapshot(v.head());
        start_undo_group(0);
        c.command(n);
        {
            // The checks sit in lambdas shared by the loop, so the trace names the failing case.
            // Its scope ends before the undo check, which prints the name itself.
            SCOPED_TRACE(c.what);
            c.check(n);
        }
        menu_undo_redo(1);
        EXPECT_EQ(snapshot(v.head()), before) << c.what << ": undone";
        forget_undo(1);
    }
    // Reaching a limit is silent: the cases that stop at one raise no message either.
    EXPECT_TRUE(reports.reports.empty());
}

// Earlier and Later move time between the chord and the one before it (25 %
// of a sixteenth: 1024 ticks); a move past a neighbour, or of the first
// note, is refused with its message.
TEST_F(PerformanceData, EarlierAndLaterMoveTimeBetweenNeighbouringChords)
{
    struct Case {
        const char *what;
        int at;
        int16_t (*command)(Node);
        // The two times add up to 32768 in each case, since a move only shifts the boundary
        // between the notes: 17408 + 15360 for "later".
        int32_t ttn0, ttn1; // the time to next of the two notes afterwards
        const char *message;
        int16_t step = 25; // percent of a sixteenth
    };
    const Case cases[] = {
        {"later", 1, later_note, 16384 + 1024, 16384 - 1024, nullptr},
        {"earlier", 1, earlier_note, 16384 - 1024, 16384 + 1024, nullptr},
        {"the first note", 0, earlier_note, 16384, 16384,
         "The first note in the piece cannot be changed to start earlier or later."},
        // 400% of a sixteenth is the whole quarter: the note would start
        // with its neighbour. 399% (16343 ticks) leaves 41 between them.
        {"later than the next note", 1, later_note, 16384, 16384,
         "This note cannot be 400% of a sixteenth later because that would make it start after the next note!",
         400},
        {"earlier than the previous note", 1, earlier_note, 16384, 16384,
         "This note can't be 400% of a sixteenth earlier because that would make it start before the previous "
         "note!",
         400},
        {"later by 399%", 1, later_note, 16384 + 16343, 41, nullptr, 399},
        {"earlier by 399%", 1, earlier_note, 41, 16384 + 16343, nullptr, 399},
    };
    for (const Case &c : cases) {
        // Captures reports for this case alone, so the count of one below is not raised by earlier
        // refusals.
        ReportCapture local;
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.time(4, 4).note(3).note(3).note(2).bar();
        // Gives each note a time to next equal to its written duration, 16384 for a quarter, as
        // the starting point for the expected sums.
        for (Node n : v.notes)
            set_xttn(n, durashn(n, 1));
        // Replaces the fixture's 25 on each pass, so a case with 400 does not affect the one after
        // it.
        set_perform_word(PERF_START_STEP, c.step);
        start_undo_group(0);
        c.command(v.notes[size_t(c.at)]);
        EXPECT_EQ(xttn(v.notes[0]), c.ttn0) << c.what;
        EXPECT_EQ(xttn(v.notes[1]), c.ttn1) << c.what;
        if (c.message) {
            // Must stop the test on failure, because the next line indexes the first report.
            ASSERT_EQ(local.reports.size(), 1u) << c.what;
            EXPECT_EQ(local.reports[0].message, c.message) << c.what;
        } else {
            EXPECT_TRUE(local.reports.empty()) << c.what;
        }
        forget_undo(1);
    }
}

// A pedal mark made for a note is read back as one; another text is not.
TEST_F(PerformanceData, PedalMarksAreMadeAndRecognised)
{
    param_table_init(ParamTableInputs{});
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(2).note(2).bar();
    auto before = snapshot(v.head());
    start_undo_group(0);
    insert_pedal_mark(v.notes[0], 1);
    insert_pedal_mark(v.notes[1], 0);
    // A mark is two nodes placed directly before its note, a TPARAM and then its text, so two
    // steps back reach the TPARAM.
    Node down = back(back(v.notes[0])), up = back(back(v.notes[1]));
    ASSERT_EQ(raw_kind(down), TPARAM);
    EXPECT_TRUE(xhidden(down) && xfromstaff(down));
    EXPECT_EQ(pedal_mark_kind(v.notes[0], down), 606);
    EXPECT_EQ(pedal_mark_kind(v.notes[1], up), 607);
    // Changing one character of the text is enough to lose recognition, though the TPARAM before
    // it is untouched.
    set_xtext(next(up), 0, 'x');
    EXPECT_EQ(pedal_mark_kind(v.notes[1], up), 0);
    // One undo removes both marks, and the altered text goes with its node.
    menu_undo_redo(1);
    EXPECT_EQ(snapshot(v.head()), before);
    EXPECT_TRUE(reports.reports.empty());
}

// A chord whose notes are all selected moves once, not once per note.
TEST_F(PerformanceData, ASelectedChordMovesOnce)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(3).note(3).chord(3, 2).chord(3, 4).note(2).bar();
    // Only the note that ends a chord carries the time to next; the other members get 0. Here that
    // is notes[3], the last of the chord in notes[1] to notes[3].
    for (Node n : v.notes)
        set_xttn(n, xendvcd(n) ? durashn(n, 1) : 0);
    start_undo_group(0);
    // The whole chord is selected before the first command runs, so the three calls below meet the
    // same selection.
    for (size_t i = 1; i <= 3; ++i)
        set_xselected(v.notes[i], 1);
    for (size_t i = 1; i <= 3; ++i)
        later_note(v.notes[i]);
    // One move of 1024 is expected from three calls. Moving once per note would give 16384 + 3072
    // here and 16384 - 3072 on the chord.
    EXPECT_EQ(xttn(v.notes[0]), 16384 + 1024);
    EXPECT_EQ(xttn(v.notes[3]), 16384 - 1024);
    forget_undo(1);
    EXPECT_TRUE(reports.reports.empty());
}

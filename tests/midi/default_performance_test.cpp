/*
 * Runs set_default_performance over notes of short voices built in code, then checks the four
 * values it fills in: time to the next note (xttn), sounding length (xlength), pitch word and
 * volume. The mode argument picks the work: notated times, redistributing a total, fitting a span,
 * or pitch and volume alone. The performance settings are shared state read during the call, so
 * the tests set them, and mark the notes, beforehand. Grace groups are checked together with their
 * neighbours, because the time they get is taken from a main note.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../model/undo_fixture.h"
#include "documents/header.h"
#include "midi/midi_services.h"
#include "midi/performance.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "support/piece_builder.h"
#include "support/internal_reports.h"

namespace {

// Times are in ticks, and a note of value v lasts 131072 >> v: value 3 gives 16384, value 4 gives
// 8192.
constexpr int32_t QUARTER = 16384, EIGHTH = 8192;

// The tests never set the 90, 75 and 50 percent that they expect for plain, marcato and staccato
// notes, so those figures rest on the defaults in force after SetUp.
class DefaultPerformance : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        header_defaults();
    }
    // The voice must already hold a note: front() and back() are undefined on an empty vector.
    static Node first_note(VoiceBuilder &v) { return v.notes.front(); }
    static Node last_note(VoiceBuilder &v) { return v.notes.back(); }
    // Adds up in 64 bits, so large 32-bit times cannot overflow the sum. Inner notes of a chord
    // are in the list too, but they carry 0 and do not count twice.
    static int64_t ttn_sum(const VoiceBuilder &v)
    {
        int64_t s = 0;
        for (Node n : v.notes)
            s += xttn(n);
        return s;
    }
};

} // namespace

// The played length of one quarter by its articulation and the settings.
TEST_F(DefaultPerformance, PlayedLengthFollowsArticulation)
{
    struct Case {
        const char *what;
        std::function<void(Node)> mark;
        int32_t length;
        int16_t slur_length = 100; // by default what a tie plays: the notated length
    };
    // Links a TSMOD node with one flag set into the voice ahead of the note; the flag changes how
    // the note's tie or slur counts.
    auto tsmod = [](Node note, void (*set)(Node, uint32_t)) {
        Node t = newOrlan(TSMOD, 0);
        set(t, 1);
        insertvc(t, back(note));
    };
    // Products are cut to whole ticks: plain is 16384 * 90 / 100 = 14745, marcato 12288, a slur at
    // 85% 13926. The combined rows fix the precedence: staccato wins over a tie, marcato over a
    // slur, and a tie over a slur's own length.
    const Case cases[] = {
        {"plain", [](Node) {}, QUARTER * 90 / 100},
        {"staccato", [](Node n) { set_xstacc(n, 1); }, EIGHTH},
        {"marcato", [](Node n) { set_xmarc(n, 1); }, QUARTER * 75 / 100},
        {"slurred", [](Node n) { set_xslur(n, 3); }, QUARTER},
        {"tied", [](Node n) { set_xtie(n, 3); }, QUARTER},
        {"staccato before tied", [](Node n) { set_xtie(n, 3), set_xstacc(n, 1); }, EIGHTH},
        {"tie hanging right",
         [&](Node n) {
             // The tie bits alone would give the full 16384; the flag takes that away and the
             // plain 14745 returns.
             set_xtie(n, 3);
             tsmod(n, set_xhangRtie);
         },
         QUARTER * 90 / 100},
        {"left-only tie with marcato",
         [&](Node n) {
             // With the tie reaching only to the left, nothing holds the note on, so marcato
             // decides its length.
             set_xtie(n, 3), set_xmarc(n, 1);
             tsmod(n, set_xleftonlytie);
         },
         QUARTER * 75 / 100},
        {"slur ending here",
         [&](Node n) {
             set_xslur(n, 3);
             tsmod(n, set_xleftonlyslur);
         },
         QUARTER * 90 / 100},
        {"no effect on length", [](Node n) { set_xstacc(n, 1), set_perform_word(PERF_NO_LENGTH_EFFECT, 1); },
         QUARTER},
        // A slur length of its own sets slurred notes apart from tied ones.
        {"slurred at 85%", [](Node n) { set_xslur(n, 3); }, QUARTER * 85 / 100, 85},
        {"tied, slur length 85%", [](Node n) { set_xtie(n, 3); }, QUARTER, 85},
        {"slurred and tied, slur length 85%", [](Node n) { set_xtie(n, 3), set_xslur(n, 3); }, QUARTER, 85},
        {"marcato before slurred", [](Node n) { set_xmarc(n, 1), set_xslur(n, 3); }, QUARTER * 75 / 100, 85},
    };
    for (const Case &c : cases) {
        // These words outlast a case, so both are set afresh each time. The row that turns the
        // length effect off does so in its mark, which runs after this reset and before the call.
        set_perform_word(PERF_NO_LENGTH_EFFECT, 0);
        set_perform_word(PERF_SLUR_LENGTH, c.slur_length);
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.time(4, 4).note(3, 35).note(3, 36).bar();
        c.mark(v.notes[0]);
        set_default_performance(first_note(v), last_note(v), 0, 0, PERF_NOTATED, 0);
        // Articulation changes only how long the note sounds; the next note still starts a full
        // quarter later.
        EXPECT_EQ(xttn(v.notes[0]), QUARTER) << c.what;
        EXPECT_EQ(xlength(v.notes[0]), c.length) << c.what;
    }
    EXPECT_TRUE(reports.reports.empty());
}

// Grace groups take their share of a sixteenth from the main note: the
// chord before them, or after them when grace notes fall on the beat,
// never more than half of its time; the voice's total stays the same.
TEST_F(DefaultPerformance, GraceGroupsTakeTimeFromTheirMainNote)
{
    struct Case {
        const char *what;
        int on_beat, percent;
        int lgval;                    // of the notes around the group
        int32_t grace, before, after; // times to next afterwards
    };
    // With 25 percent of a sixteenth (4096) the group gets 1024, or 512 for each of its two
    // chords, and the main quarter keeps 15360. In the last row 400 percent would be 16384, so the
    // limit of half an eighth applies: 4096 for the group, 2048 for each chord.
    const Case cases[] = {
        {"before the beat", 0, 25, 3, 512, QUARTER - 1024, QUARTER},
        {"on the beat", 1, 25, 3, 512, QUARTER, QUARTER - 1024},
        {"at most half the main note", 0, 400, 4, EIGHTH / 4, EIGHTH / 2, EIGHTH},
    };
    for (const Case &c : cases) {
        set_perform_word(PERF_GRACE_ON_BEAT, int16_t(c.on_beat));
        set_perform_word(PERF_GRACE_LENGTH, int16_t(c.percent));
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        // Indexes in v.notes: 0 is the main note before, 1 and 2 are one grace chord, 3 is a
        // single grace note, 4 is the note after.
        v.time(4, 4).note(c.lgval, 35).note(4, 36).grace().chord(4, 38).grace().note(4, 37).grace();
        v.note(c.lgval, 35).bar();
        set_default_performance(first_note(v), last_note(v), 1, 1, PERF_NOTATED, 0);
        const int32_t notated = 131072 >> c.lgval;
        EXPECT_EQ(xttn(v.notes[0]), c.before) << c.what;
        EXPECT_EQ(xttn(v.notes[1]), 0) << c.what << ": inside the grace chord";
        EXPECT_EQ(xttn(v.notes[2]), c.grace) << c.what;
        EXPECT_EQ(xttn(v.notes[3]), c.grace) << c.what;
        EXPECT_EQ(xttn(v.notes[4]), c.after) << c.what;
        // In the first row 15360 + 0 + 512 + 512 + 16384 = 32768, two quarters.
        EXPECT_EQ(ttn_sum(v), 2 * notated) << c.what;
        // The length follows the shortened time, not the notated one: 15360 * 90 / 100 = 13824.
        EXPECT_EQ(xlength(v.notes[0]), c.before * 90 / 100) << c.what;
    }
    EXPECT_TRUE(reports.reports.empty());
}

// A deleted grace group hands its time back, undoably.
TEST_F(DefaultPerformance, GraceTimeHandedBackAndUndone)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(3, 35).note(4, 36).grace().note(3, 35).bar();
    set_default_performance(first_note(v), last_note(v), 1, 1, PERF_NOTATED, 0);
    ASSERT_EQ(xttn(v.notes[0]), QUARTER - 1024);
    // Taken after the grace times are set and before the undo group opens, so the comparison after
    // the undo covers just the change made by change_grace_times.
    auto before = snapshot(v.head());
    start_undo_group(0);
    // An amount of 0 empties the group: the main note goes from 15360 back to 16384, and its
    // length is worked out again.
    change_grace_times(v.notes[1], v.notes[1], 0);
    EXPECT_EQ(xttn(v.notes[0]), QUARTER);
    EXPECT_EQ(xttn(v.notes[1]), 0);
    EXPECT_EQ(xlength(v.notes[0]), QUARTER * 90 / 100);
    menu_undo_redo(1);
    EXPECT_EQ(snapshot(v.head()), before);
    EXPECT_TRUE(reports.reports.empty());
}

// Redistributing keeps the range's total and its proportions; a fitted
// span is spread the same way, the rounding rest on the last chord; a
// range of grace notes alone has nothing to rescale.
TEST_F(DefaultPerformance, TotalsAreKeptOrFitted)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(3, 35).tuplet(3, 8).note(3, 36).tuplet(3, 8).note(3, 37).tuplet(3, 8).note(2, 35).bar();
    // Uneven on purpose, with a total of 20011. The new times must come from the notated values,
    // three triplet quarters against a half, and not from these.
    set_xttn(v.notes[0], 10000), set_xttn(v.notes[1], 10001), set_xttn(v.notes[2], 3), set_xttn(v.notes[3], 7);
    set_default_performance(first_note(v), last_note(v), 0, 0, PERF_REDISTRIBUTE, 0);
    EXPECT_EQ(ttn_sum(v), 20011);
    EXPECT_NEAR(xttn(v.notes[0]), xttn(v.notes[1]), 1);
    // The triplets share 20011 / 2 = 10005 and the half note gets the remaining 10006.
    EXPECT_EQ(xttn(v.notes[3]), 20011 - 20011 / 2) << "the rounding rest on the last chord";

    set_default_performance(first_note(v), last_note(v), 0, 0, PERF_FIT_SPAN, 100000);
    EXPECT_EQ(ttn_sum(v), 100000);
    EXPECT_NEAR(xttn(v.notes[0]), 100000 / 6, 1);
    EXPECT_EQ(xttn(v.notes[3]), 50000);

    PieceBuilder graces;
    VoiceBuilder &g = graces.voice();
    g.time(4, 4).note(4, 36).grace().note(1, 35).bar();
    set_xttn(g.notes[1], 65536);
    // The span of 500 has no effect. The grace note takes its usual 1024, here from the whole note
    // after it, since no chord comes before.
    set_default_ttn(g.notes[0], g.notes[0], 500);
    EXPECT_EQ(xttn(g.notes[0]), 1024);
    EXPECT_EQ(xttn(g.notes[1]), 65536 - 1024);
    EXPECT_TRUE(reports.reports.empty());
}

// Pitches and volumes only: the spelling's pitch word (a rest gets 0),
// the volume of the dynamic level in force or the fixed level, the
// hand-set marks cleared, timing left alone.
TEST_F(DefaultPerformance, PitchesAndVolumesOnly)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(3, 35).rest(3).note(3, 36).bar();
    // Recognisably wrong values: pitch and volume must be replaced, while the 5 and the 7 must
    // survive.
    for (Node n : v.notes) {
        set_xttn(n, 5), set_xlength(n, 7), set_xmodpitch(n, 1), set_xmodvol(n, 1);
        set_xpitch(n, 1), set_xvolume(n, 3);
    }
    set_xacc(v.notes[2], 4); // D sharp
    set_default_performance(first_note(v), last_note(v), 1, 1, PERF_PITCH_VOLUME, 0);
    // The key number sits in the high byte, so middle C, key 60, is 60 * 256.
    const uint32_t pitches[] = {60 * 256, 0, 63 * 256};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(xpitch(v.notes[i]), pitches[i]) << i;
        EXPECT_EQ(xvolume(v.notes[i]), uint32_t(dynamic_volume_levels(DEFAULT_DYNAMIC_LEVEL))) << i;
        EXPECT_FALSE(xmodpitch(v.notes[i]) || xmodvol(v.notes[i])) << i;
        EXPECT_EQ(xttn(v.notes[i]), 5) << i;
        EXPECT_EQ(xlength(v.notes[i]), 7) << i;
    }
    set_dynamics_do_not_affect_volume(1);
    set_dynamic_volume_levels(DEFAULT_DYNAMIC_LEVEL, 150);
    set_default_performance(first_note(v), last_note(v), 0, 1, PERF_PITCH_VOLUME, 0);
    EXPECT_EQ(xvolume(v.notes[0]), 150u);
    EXPECT_TRUE(reports.reports.empty());
}

// A refused call returns false and leaves exactly one report.
TEST_F(DefaultPerformance, BadCallsAreReported)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(3, 35).note(3, 36).bar();
    struct Case {
        Node first, last;
        int16_t mode;
        const char *message;
    };
    // In turn: a voice head where a note is needed, a mode number that is not accepted, and a
    // range whose end lies before its start.
    const Case cases[] = {
        {v.head(), last_note(v), PERF_NOTATED, "calling set_default_performance with non-notes"},
        {first_note(v), last_note(v), 40, "bad call on set_default_performance"},
        {last_note(v), first_note(v), PERF_REDISTRIBUTE, "bad endptr in set_default_performance"},
    };
    for (const Case &c : cases) {
        // A new capture for each case keeps the count of one from including earlier reports.
        ReportCapture local;
        EXPECT_FALSE(set_default_performance(c.first, c.last, 1, 1, c.mode, 0));
        ASSERT_EQ(local.reports.size(), 1u) << c.message;
        EXPECT_EQ(local.reports[0].message, c.message);
    }
    ReportCapture local;
    // The note is an ordinary one, not a grace note, which this function refuses.
    change_grace_time(first_note(v), 1);
    EXPECT_TRUE(local.contains("bad call on change_grace_time"));
}

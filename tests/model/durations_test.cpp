/*
 * Checks the arithmetic that turns notes, rests and chords into ticks, where lgval 1 lasts 65536
 * and each further step halves it. The tick counts are rounded, and what rounding took away is
 * carried from chord to chord so that tuplets add up exactly. Later tests give chords a time in
 * the measure by hand and ask whether they start or end on a beat, under a beaming rule or at a
 * bar line. That time is reached from the note, so the chords must be linked with StaffChain
 * before it is set.
 */
#include <gtest/gtest.h>

#include "model/durations.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "params/param_table.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

namespace {
class Durations : public PoolTest {
protected:
    void TearDown() override
    {
        // The layout records are tied to this test's notes, so they are cleared before the base
        // fixture tears down.
        clear_layout_records();
        PoolTest::TearDown();
    }
};
} // namespace

TEST_F(Durations, PlainDottedAndTupletNotes)
{
    struct Case {
        int lgval, dots, tupl, intimeof;
        int32_t ticks;
    };
    // A tuplet scales by intimeof / (4 * tupl): 8192 * 8 / 12 = 5461.33 gives 5461, and 4096 * 16
    // / 28 = 2340.57 gives 2341. A third dot adds nothing to the 28672 of two.
    const Case cases[] = {
        {3, 0, 1, 4, 16384}, {3, 1, 1, 4, 24576}, {3, 2, 1, 4, 28672}, {3, 3, 1, 4, 28672},
        {1, 0, 1, 4, 65536}, {4, 0, 3, 8, 5461},  {3, 0, 5, 16, 13107}, {5, 0, 7, 16, 2341},
        {3, 0, 1, 0, 16384}, // the multiplier is unused without a tuplet
    };
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    for (const Case &c : cases) {
        v.note(c.lgval).dots(c.dots).tuplet(c.tupl, c.intimeof);
        EXPECT_EQ(durashn(v.last(), 1), c.ticks) << c.lgval << "/" << c.dots << "/" << c.tupl;
        // Half a tick is the most that rounding to the nearest may take away.
        EXPECT_NEAR(exact_durashn(v.last()), c.ticks, 0.5);
    }
    v.note(3).grace();
    EXPECT_EQ(durashn(v.last(), 0), 0);
    EXPECT_EQ(exact_durashn(v.last()), 0.0);

    // A tuplet count of 0 would divide by zero; the note gets length 0 and a report instead.
    v.note(3).tuplet(0, 4);
    EXPECT_EQ(durashn(v.last(), 1), 0);
    EXPECT_TRUE(reports.contains("zero denominator in durashn(): bad xtupl"));
}

TEST_F(Durations, DurationFractionIsWhatRoundingTookAway)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice().note(4).tuplet(3, 8);
    int64_t num, den;
    duration_fraction(v.last(), &num, &den);
    // 8192 * 8 / 12 is 5461 and a third. The third comes back as 16/48, not reduced.
    EXPECT_EQ(num, 16);
    EXPECT_EQ(den, 48);
    v.note(3).tuplet(3, 8); // 10,922.67 rounds up: the remainder is negative
    duration_fraction(v.last(), &num, &den);
    EXPECT_EQ(num, -8);
    EXPECT_EQ(den, 24);
    v.note(3);
    duration_fraction(v.last(), &num, &den);
    EXPECT_EQ(num, 0);
    // A note without remainder still has denominator 1, so callers can divide by it.
    EXPECT_EQ(den, 1);
}

TEST_F(Durations, ChordTimesAddUpExactlyAcrossTuplets)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    for (int i = 0; i < 3; ++i)
        v.note(4).tuplet(3, 8).chord(3).tuplet(3, 8); // the eighth is the chord's shortest
    int32_t time = 0, shortest = 0;
    int64_t num = 7, den = 9; // stale remainder from another walk
    Node n = v.notes[0];
    for (int i = 0; i < 3; ++i) {
        // Returns the chord's last note, so next() of it begins the following chord. The chord
        // counts with its shortest note, here the eighth.
        Node last = advance_chord_time(n, &time, &num, &den, &shortest);
        EXPECT_EQ(last, v.notes[2 * i + 1]);
        n = next(last);
    }
    // Three times 5461 would be 16383; the carried thirds supply the missing tick. The stale 7/9
    // must not count, as the walk starts at time 0.
    EXPECT_EQ(time, 16384);
    EXPECT_EQ(num, 0);
    EXPECT_EQ(den, 1);

    // Mixed tuplets: the sum of many fives and sevens and triplets keeps
    // within a tick of the exact time however long it runs, where 16-bit
    // denominators overflowed.
    PieceBuilder mixed;
    VoiceBuilder &m = mixed.voice();
    const int tupl[] = {3, 5, 7, 11, 13};
    double exact = 0;
    for (int i = 0; i < 2000; ++i) {
        int t = tupl[i % 5];
        m.note(5).tuplet(t, 8 * (t - 1) / 2 + 4);
        exact += exact_durashn(m.last());
    }
    time = 0;
    // Each step starts after the chord just counted. The voice's end node is no chord, so the walk
    // stops there.
    for (Node p = m.notes[0]; p; p = next(advance_chord_time(p, &time, &num, &den, &shortest)))
        if (p == m.end())
            break;
    EXPECT_NEAR(time, exact, 1.0);
}

TEST_F(Durations, MeasureRestsLastTheirMeasures)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice().time(3, 4).rest(1).whole_measure();
    // With 0 as second argument the rest lasts its measure, 3 * 16384 = 49152; with 1 it keeps its
    // written length of 65536.
    EXPECT_EQ(durashn(v.last(), 0), 49152);
    EXPECT_EQ(durashn(v.last(), 1), 65536);
    v.rest(1).multi_measure(4);
    EXPECT_EQ(durashn(v.notes[1], 0), 4 * 49152);
    // A time signature with beat 0 (a damaged file) gives no measure.
    v.time(3, 0).rest(1).whole_measure();
    EXPECT_EQ(durashn(v.notes[2], 0), 0);

    PieceBuilder bare;
    VoiceBuilder &b = bare.voice().rest(2).whole_measure();
    // With no time signature before it, the rest falls back to its written length and a report is
    // made.
    EXPECT_EQ(durashn(b.last(), 0), 32768);
    EXPECT_TRUE(reports.contains("timesig logic error in durashn"));
}

TEST_F(Durations, PolytempoMultiplierScalesDurations)
{
    // The parameter table is global, so the entry is saved here and put back at the end. The
    // checks between are not fatal, so that line is reached.
    ParamEntry saved = param_array[PARAM_POLYTEMPO];
    param_array[PARAM_POLYTEMPO].type = PARAM_FLOAT;
    param_put_float(param_array[PARAM_POLYTEMPO].normal, 1.5f);
    param_array[PARAM_POLYTEMPO].changed = 1;
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice().note(4).tuplet(3, 8);
    // The multiplier is applied after rounding: 1.5 * 5461 = 8191.5, cut to 8191.
    EXPECT_EQ(durashn(v.last(), 1), 8191); // int(1.5 * 5461)
    int64_t num, den;
    duration_fraction(v.last(), &num, &den);
    EXPECT_EQ(den, 100);
    EXPECT_EQ(num, 100); // (8192 - 8191) * 100
    param_array[PARAM_POLYTEMPO] = saved;
}

TEST_F(Durations, CountIfMultiple)
{
    struct Case {
        int32_t a, b;
        int16_t count;
    };
    // The tolerance is 50 ticks either way: 8242 is 50 over and counts, 8243 is 51 over and does
    // not. 30 is near zero, which is no multiple, and a divisor of 0 or less gives 0.
    const Case cases[] = {
        {16400, 8192, 2}, {12288, 8192, 0}, {16384, 8192, 2}, {16340, 8192, 2}, {8242, 8192, 1},
        {8243, 8192, 0},  {30, 8192, 0},    {-8190, 8192, -1}, {100, 0, 0},     {100, -5, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(count_if_multiple(c.a, c.b), c.count) << c.a << " / " << c.b;
}

namespace {
// A voice of quarter notes linked on staff 0, one chord each, with the time
// of each chord in its measure.
struct BeatFixture {
    // Declared before v, which refers to a voice inside it; members are initialised in this order.
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    BeatFixture(std::initializer_list<uint32_t> times)
    {
        for (size_t i = 0; i < times.size(); ++i)
            v.note(4);
        StaffChain chain(0, 0);
        size_t i = 0;
        for (uint32_t t : times) {
            Node n = v.notes[i++];
            chain.chord({n});
            // With one note to a chord, the node holding the measure time is three steps past the
            // note, once the chord is linked.
            set_xmwholec(next(next(next(n))), t);
        }
    }
};
} // namespace

TEST_F(Durations, BeatboundOnAGivenBeat)
{
    // The chords start 40, 60 and 42 ticks past a beat, on both sides of the tolerance of 50. Each
    // note lasts 8192.
    BeatFixture f({8192 + 40, 8192 + 60, 16384 - 8192 - 8150});
    EXPECT_EQ(beatbound(f.v.notes[0], 8192, '-', 'S'), 1);
    EXPECT_EQ(beatbound(f.v.notes[1], 8192, '-', 'S'), 0);
    // The end: 42 + 8192 lies 42 ticks past a beat.
    EXPECT_EQ(beatbound(f.v.notes[2], 8192, '-', 'T'), 1);
    // A note with this flag is no boundary for '-', but still is one for '/'.
    set_xcbeam(f.v.notes[0], 1);
    EXPECT_EQ(beatbound(f.v.notes[0], 8192, '-', 'S'), 0);
    EXPECT_EQ(beatbound(f.v.notes[0], 8192, '/', 'S'), 1);
    beatbound(f.v.notes[0], 8192, '/', 'X');
    EXPECT_TRUE(reports.contains("Bad place in call of beatbound (durashn)"));
}

TEST_F(Durations, BeatboundFollowsTheBeamingRule)
{
    BeatFixture f({0, 3 * 8192, 5 * 8192, 8 * 8192 + 20, 9 * 8192});
    Node rule = newOrlan(BEAMING, 0);
    for (int i = 0; i < 3; ++i)
        set_xbvalue(rule, i, (i == 2 ? 2 : 3) * 8192); // 3+3+2 eighths, cycling
    voice_data[0].beaming = rule;
    // The rule puts boundaries at eighths 0, 3, 6, 8, 11 and so on. The chords sit at 0, 3, 5, 8
    // and 9, the fourth 20 ticks late but within tolerance.
    const int16_t expect[] = {1, 1, 0, 1, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(beatbound(f.v.notes[i], 0, '-', 'S'), expect[i]) << i;

    // A rule whose cycle never advances marks no boundary, and ends.
    set_xbvalue(rule, 0, 8192);
    set_xbvalue(rule, 1, -8192);
    set_xbvalue(rule, 2, 0);
    EXPECT_EQ(beatbound(f.v.notes[1], 0, '-', 'S'), 0);
    // One value: a plain beat.
    set_xbvalue(rule, 1, 0);
    EXPECT_EQ(beatbound(f.v.notes[3], 0, '-', 'S'), 1);
    // With no value left the rule has no beat to measure by, so nothing is a boundary.
    set_xbvalue(rule, 0, 0);
    EXPECT_EQ(beatbound(f.v.notes[3], 0, '-', 'S'), 0);
}

TEST_F(Durations, BeatboundAtBarLines)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice().note(4).bar().note(4).note(4).bar();
    StaffChain(0, 0).chord({v.notes[0]}).chord({v.notes[1]}).chord({v.notes[2]});
    // 100 ticks past a beat is beyond the tolerance, so a result of 1 below can come only from a
    // bar line.
    for (Node n : v.notes)
        set_xmwholec(next(next(next(n))), 100);
    EXPECT_EQ(beatbound(v.notes[1], 8192, '-', 'S'), 1);
    EXPECT_EQ(beatbound(v.notes[2], 8192, '-', 'T'), 1);
    EXPECT_EQ(beatbound(v.notes[1], 8192, '-', 'T'), 0);
    // A grace note does not count as a start, even right after the bar.
    set_xgrace(v.notes[1], 1);
    EXPECT_EQ(beatbound(v.notes[1], 8192, '-', 'S'), 0);
}

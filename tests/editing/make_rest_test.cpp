#include <gtest/gtest.h>

#include <vector>

#include "editing/editing_services.h"
#include "editing/make_rest.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/searches.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "toolbox/events.h"

namespace {

constexpr int32_t QUARTER = 16384, EIGHTH = 8192;
constexpr RestRhythm PLAIN{1, 1, 1}, TRIPLET_EIGHTH{4, 3, 8};

struct Rest {
    uint32_t lgval, tupl;
    bool operator==(const Rest &o) const { return lgval == o.lgval && tupl == o.tupl; }
};
std::ostream &operator<<(std::ostream &os, const Rest &r) { return os << r.lgval << "/" << r.tupl; }

// The rests made after head, freed afterwards.
std::vector<Rest> take_rests(Node head)
{
    std::vector<Rest> v;
    for (Node n = next(head); n; n = next(n)) {
        EXPECT_TRUE(xrest(n) && xendvcd(n) && xdir(n) == 3);
        EXPECT_EQ(xttn(n), durashn(n, 1)) << "a rest holds its own duration as its time to the next";
        v.push_back(Rest{xlgval(n), xtupl(n)});
    }
    destroy_Orlan_list(head);
    return v;
}

uint32_t clock_start = 0;
uint32_t later_clock() { return clock_start; }

class MakeRest : public PoolTest {
protected:
    void TearDown() override
    {
        tick_count_source = nullptr;
        PoolTest::TearDown();
    }
};

} // namespace

// A rest takes the first rhythm that fills the gap exactly (the rhythms in
// order, long values first), else one that lines up with its start time,
// else the short values beyond a thirty-second.
TEST_F(MakeRest, RestsFillTheGapInTheTupletsInUse)
{
    struct Case {
        const char *what;
        int32_t gap, t;
        std::vector<RestRhythm> rhythms;
        std::vector<Rest> expect;
    };
    const Case cases[] = {
        {"a quarter", QUARTER, 0, {PLAIN}, {{3, 1}}},
        {"a half over two beats", 2 * QUARTER, QUARTER, {PLAIN}, {{2, 1}}},
        {"an eighth before a quarter", QUARTER + EIGHTH, 0, {PLAIN}, {{4, 1}, {3, 1}}},
        // What a triplet eighth leaves of a quarter: its own rhythm first.
        {"triplet eighths", QUARTER - 5461, 5461, {TRIPLET_EIGHTH, PLAIN}, {{4, 3}, {4, 3}}},
        {"plain first when listed first", QUARTER - 5461, 5461, {PLAIN, TRIPLET_EIGHTH}, {{4, 3}, {4, 3}}},
        // No short value divides a dotted sixteenth: one that starts on
        // its own beat, then a sixty-fourth.
        {"by the time, then all values", 3072, 0, {PLAIN}, {{6, 1}, {7, 1}}},
        {"50 ticks stay empty", 50, 0, {PLAIN}, {}},
        {"a gap within 50 of a quarter", QUARTER + 40, 0, {PLAIN}, {{3, 1}}},
    };
    for (const Case &c : cases) {
        Node head = newOrlan(NOTE, 0), tail = head;
        ASSERT_EQ(make_rest(c.gap, c.t, &tail, c.rhythms.data(), int16_t(c.rhythms.size())), 1) << c.what;
        EXPECT_EQ(take_rests(head), c.expect) << c.what;
    }
    EXPECT_TRUE(reports.reports.empty());
}

// A gap no rest fits is reported once, not for every try of a command.
TEST_F(MakeRest, AGapNoRestFitsIsReportedOnce)
{
    // The report waits two seconds after the last one, which an earlier
    // test of this program may have made: the clock starts well past it.
    clock_start = TickCount() + 1000;
    tick_count_source = later_clock;
    Node head = newOrlan(NOTE, 0);
    for (int i = 0; i < 3; ++i) {
        Node tail = head;
        EXPECT_EQ(make_rest(QUARTER, 0, &tail, nullptr, 0), 0);
        EXPECT_EQ(tail, head);
    }
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 2);
    EXPECT_EQ(reports.reports[0].message, "Unable to make a rest of right length to fill time gap.");
    destroyOrlan(head);
}

TEST_F(MakeRest, RestRhythmsAreDistinctByTupletAndAtMostTen)
{
    RestRhythm rhythms[MAX_REST_RHYTHMS];
    int16_t n = 0;
    add_tuplet_spec(4, 3, 8, rhythms, &n);
    add_tuplet_spec(3, 3, 8, rhythms, &n); // the same triplet, another value
    add_tuplet_spec(1, 1, 1, rhythms, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(rhythms[0].value, 4);
    for (int16_t count = 5; count < 20; ++count)
        add_tuplet_spec(4, count, 4, rhythms, &n);
    EXPECT_EQ(n, MAX_REST_RHYTHMS);
    EXPECT_EQ(rhythms[9].count, 12);
}

// After an entry the insertion point goes to the next note; at the end of
// the page it stays unless the walk may go on to the end of the piece.
TEST_F(MakeRest, InsertionPointAdvancesWithinThePageOrToTheEnd)
{
    struct Case {
        int from;
        int16_t to_end;
        int expect;
    };
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).note(3).page().note(3).layout();
    set_xendpage(v.end(), 1);
    for (Node n : v.notes)
        set_xscrhdx(ntdata_of(n), 100); // placed: the insertion point blinks
    for (const Case &c : {Case{0, 0, 1}, Case{1, 0, 1}, Case{1, 1, 2}, Case{2, 1, 2}}) {
        advance_insertion_point(v.notes[size_t(c.from)], c.to_end);
        EXPECT_EQ(insertion_point, v.notes[size_t(c.expect)]) << c.from << " to-end " << c.to_end;
        EXPECT_EQ(flashing_node, insertion_point);
        stop_flashing(insertion_point);
    }
    insertion_point = NIL;
}

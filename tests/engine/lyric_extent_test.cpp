// The extent of a staff chord's lyrics: which texts count, where a text
// starts by its justification and extender, the syllable found by its y,
// and the room a lyric gives the chord in the column spacing.
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/column_room.h"
#include "engine/engine_services.h"
#include "engine/lyric_extent.h"
#include "model/report_error.h"
#include "params/param_numbers.h"
#include "placement_fixture.h"
#include "support/internal_reports.h"

namespace {

// What the measure reports for every text.
struct Measured {
    int16_t width = 0, hyphen_width = 0, begins_ul = 0, ends_ul = 0;
};
Measured measured;

void fake_measure(Node, Node, int16_t *width, int16_t *ascent, int16_t *descent, int16_t *hyphen_width,
                  int16_t *ends_hyphen, int16_t *begins_ul, int16_t *ends_ul)
{
    *width = measured.width;
    *ascent = *descent = 0;
    *hyphen_width = measured.hyphen_width;
    *ends_hyphen = measured.hyphen_width != 0;
    *begins_ul = measured.begins_ul;
    *ends_ul = measured.ends_ul;
}

class LyricExtent : public PlacementTest {
protected:
    void TearDown() override
    {
        measured = {};
        PlacementTest::TearDown();
    }
    // A text annotation in front of the next note of the voice; a lyric
    // leaves room for itself.
    Node text(int voice, int x, int y = -150, bool lyric = true)
    {
        while (voices_made <= voice)
            add_voice();
        piece[voice].node(TPARAM).with([&](Node t) {
            set_xtextx(t, int16_t(x));
            set_xtexty(t, int16_t(y));
            set_xleavespace(t, lyric);
        });
        return piece[voice].last();
    }
    std::pair<int, int> extent(Node first, int16_t pstaff = -30000, int16_t y = -30000)
    {
        int16_t l = 0, r = 0;
        lyric_extent(first, pstaff, y, &l, &r, fake_measure);
        return {l, r};
    }
    static constexpr std::pair<int, int> NONE{30000, -30000};
};

TEST_F(LyricExtent, OneTextByItsFlagsAndMeasures)
{
    const int punct = P(PARAM_RIGHT_END_UNDERLINE_EXTENDS) + P(PARAM_X_OFFSET_END_UNDERLINE);
    struct Case {
        const char *name;
        std::function<void(Node)> set;
        Measured m;
        std::pair<int, int> want; // relative to the head x; NONE for none
    } cases[] = {
        {"left-justified", [](Node) {}, {200, 0, 0, 0}, {-40, 160}},
        {"centred", [](Node t) { set_xjustified(t, 1); }, {200, 0, 0, 0}, {-140, 60}},
        {"right-justified", [](Node t) { set_xjustified(t, 2); }, {200, 0, 0, 0}, {-240, -40}},
        {"trailing hyphen", [](Node) {}, {200, 30, 0, 0}, {-40, 190}},
        {"punctuation after an extender", [](Node) {}, {50, 0, 1, 0}, {-40 + punct, 10 + punct}},
        {"extender on both sides", [](Node) {}, {50, 0, 1, 1}, {-40, 10}},
        {"not a lyric", [](Node t) { set_xleavespace(t, 0); }, {200, 0, 0, 0}, NONE},
        {"hidden", [](Node t) { set_xhidden(t, 1); }, {200, 0, 0, 0}, NONE},
        {"not drawn", [](Node t) { set_xdrawmode(t, 2); }, {200, 0, 0, 0}, NONE},
        {"a style piece only", [](Node t) { set_xadjacent(t, 1); }, {200, 0, 0, 0}, NONE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a chord of its own on the one chain.
        Node t = text(0, -40);
        c.set(t);
        Node n = note(0, 3, 0);
        chord({n}, {});
        measured = c.m;
        auto [l, r] = extent(n);
        if (c.want == NONE)
            EXPECT_EQ(std::make_pair(l, r), NONE);
        else
            EXPECT_EQ(std::make_pair(l - X, r - X), c.want);
    }
}

TEST_F(LyricExtent, SpansTheChordsNotesAndStopsAtItsEnd)
{
    measured = {100, 0, 0, 0};
    text(0, -300);
    Node a = note(0, 3, 0);
    text(1, 250, -300);
    Node b = note(1, 3, 2);
    text(1, 900); // on the next chord
    Node c = note(1, 3, 2);
    chord({a, b}, {});
    chord({c}, {});
    EXPECT_EQ(extent(a), std::make_pair(X - 300, X + 350));
    EXPECT_EQ(extent(c), std::make_pair(X + 900, X + 1000));
}

TEST_F(LyricExtent, AGivenYPicksItsSyllable)
{
    measured = {100, 0, 0, 0};
    Node upper = text(0, 0, -150);
    text(0, 500, -300);
    Node n = note(0, 3, 0);
    chord({n}, {});
    const int head_y = hdy(n);
    // Only the syllable on the line asked for, even when it is not a lyric.
    set_xleavespace(upper, 0);
    EXPECT_EQ(extent(n, 1, int16_t(head_y - 295)), std::make_pair(X + 500, X + 600));
    EXPECT_EQ(extent(n, 1, int16_t(head_y - 160)), std::make_pair(X, X + 100));
    // A text locked to the staff is measured from the middle line.
    set_xfromstaff(upper, 1);
    EXPECT_EQ(extent(n, 1, int16_t(ymid(1) - 150)), std::make_pair(X, X + 100));
    // No syllable on that line: every lyric.
    EXPECT_EQ(extent(n, 1, int16_t(head_y + 1000)), std::make_pair(X + 500, X + 600));
}

TEST_F(LyricExtent, AStaffWithoutALineIsReported)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    static std::string reported;
    ReportSink saved = report_error_sink;
    report_error_sink = [](int16_t, const char *message) {
        reported = message;
        return 2; // go on: 1 would quit
    };
    text(0, 0);
    Node n = note(0, 3, 0);
    chord({n}, {});
    EXPECT_EQ(extent(n, 1, -30000), NONE);
    report_error_sink = saved;
    EXPECT_EQ(reported, "Bad arguments to lyrlth!");
}

TEST_F(LyricExtent, ALyricGivesItsChordRoomToTheRight)
{
    // A syllable set off to the right pushes the chord's right edge out to
    // where it ends, the space after it included.
    Node n = note(0, 3, 0);
    chord({n}, {});
    const int bare = findmaxx(n);
    int16_t l, r;
    lyrlth(n, -30000, -30000, &l, &r);
    EXPECT_EQ(std::make_pair(int(l), int(r)), NONE);

    Node t = text(0, 600);
    // Measured for real: the syllable has its characters, as every text does.
    piece[0].node(TEXT).with([](Node c) { set_xtext(c, 0, uint8_t('a')); });
    Node m = note(0, 3, 0);
    chord({m}, {});
    int16_t w = 0, ascent = 0, descent = 0, space = 0, hyphen = 0, begins_ul = 0, ends_ul = 0;
    text_width(m, t, &w, &ascent, &descent, &space, &hyphen, &begins_ul, &ends_ul);
    ASSERT_LT(bare, X + 600);
    EXPECT_EQ(findmaxx(m), X + 600 + w + space);
}

} // namespace

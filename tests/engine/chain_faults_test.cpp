// Damaged or unusual pieces the first passes must get through: each ends
// with its report and a complete page, never a hang or a write past the
// staff records.
#include <gtest/gtest.h>

#include <algorithm>

#include "chain_fixture.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "support/internal_reports.h"

using Dump = std::vector<std::string>;

namespace {

int count_reports(const std::vector<Report> &reports, const std::string &text)
{
    return int(std::count_if(reports.begin(), reports.end(),
                             [&](const Report &r) { return r.message.find(text) != std::string::npos; }));
}

bool has_line_starting(const Dump &dump, const std::string &start)
{
    return std::any_of(dump.begin(), dump.end(), [&](const std::string &l) { return l.rfind(start, 0) == 0; });
}

} // namespace

TEST_F(ChainPassTest, VoiceChordWithoutItsEndClosesAtTheSystemEnd)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    // The last note lacks its end-of-chord bit: the voice is taken out of
    // the system there, with one report (its note still closes the chord
    // it stands in, sorted after voice B's lower note).
    piece.voice("A").note(3, 35).note(3, 39).with([](Node n) { set_xendvcd(n, 0); });
    piece.voice("B").note(3, 35).note(3, 35).note(3, 35);
    Dump d = format();
    EXPECT_EQ(count_reports(reports.reports, "relink: logic error in get_notes_until_xend"), 1);
    EXPECT_TRUE(has_line_starting(d, "0.0 v0:1 t16384| y-75"));
    EXPECT_TRUE(has_line_starting(d, "0.0 v1:2 t32768| y-175"));
}

TEST_F(ChainPassTest, PrintOutsideTheSystemLinksNothing)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    // Staff 64 is more than a page holds: its notes are linked nowhere
    // (reported once), and the switch up to staff 63 comes from no staff
    // of the system, so only staff 63's chain is walked.
    VoiceBuilder &a = piece.voice("A", 64);
    a.note(3, 35).note(3, 35).note(3, 35).print(63).note(3, 35);
    piece.voice("B", 63).note(3, 35).note(3, 35).note(3, 35).note(3, 35);
    Dump d = format();
    EXPECT_EQ(count_reports(reports.reports, "relink: PRINT for staff 64 lies outside"), 1);
    EXPECT_EQ(count_reports(reports.reports, "Fatal error: LHRH switch from sstaff 64 to 63. Legal range 0..63"), 1);
    EXPECT_EQ(d.size(), 5u);
    EXPECT_TRUE(has_line_starting(d, "63.0 v0:3 t49152"));
}

TEST_F(ChainPassTest, StaffRecordsFromAPrintStayUsable)
{
    struct Case {
        int16_t size, lines;
        int16_t yspace, nlines;
        const char *first;
    } cases[] = {
        {0, 0, 50, 5, "0.0 v0:0 t0| y-175"},
        {300, 13, 50, 5, "0.0 v0:0 t0| y-175"},
        {255, 12, 255, 12, "0.0 v0:0 t0| y-893"}, // 35 * 255 / 2 - 42 * 255 / 2
    };
    for (const Case &c : cases) {
        PieceBuilder p;
        VoiceBuilder &v = p.voice("A");
        Node print = next(v.vinfo());
        set_xstaffsize(print, c.size);
        set_xslines(print, c.lines);
        v.note(3, 35);
        Dump d = format();
        EXPECT_EQ(staff_data[0].yspace, c.yspace) << c.size;
        EXPECT_EQ(staff_data[0].nlines, c.nlines) << c.size;
        EXPECT_TRUE(has_line_starting(d, c.first)) << c.size << ": " << (d.empty() ? "" : d[0]);
    }
    // Layers on the page start at 0 for every format; a PRINT before the
    // page keeps what it holds, and a layer past the eight chains counts
    // as layer 0.
    PieceBuilder p;
    VoiceBuilder &v = p.voice("A");
    set_xlayer(next(v.vinfo()), 9);
    v.note(3, 35).page().note(3, 35);
    EXPECT_EQ(format(2), (Dump{"0.0 v0:1 t0| y-175 up B"}));
}

TEST_F(ChainPassTest, GraceNotesAndNonTupletFactorsOpenNoTupletGroup)
{
    // A grace note marked as a triplet lasts nothing and would hold a
    // group open for ever; a factor of 0 means no tuplet. The triplets
    // after them close their own group.
    piece.voice("A")
        .note(4, 35).grace().tuplet(3, 8)
        .note(4, 35).tuplet(3, 8).note(4, 35).tuplet(3, 8).note(4, 35).tuplet(3, 8)
        .note(4, 35).tuplet(0, 8);
    Dump d = format();
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0].find(" i"), std::string::npos) << d[0];
    EXPECT_NE(d[1].find(" iS"), std::string::npos) << d[1];
    EXPECT_NE(d[2].find(" iM1"), std::string::npos) << d[2];
    EXPECT_NE(d[3].find(" iE"), std::string::npos) << d[3];
    EXPECT_EQ(d[4].find(" i"), std::string::npos) << d[4];
    // The factor of 0 leaves its note without a duration, which is reported.
    EXPECT_TRUE(reports.contains("zero denominator in durashn(): bad xtupl"));
}

TEST_F(ChainPassTest, RelinkingAfterAlignmentStartsFromTheSystemStart)
{
    // In the second system the half moves to layer 1, so its chains are
    // linked twice. A staff move and a staff switch on the way must not
    // carry into the second linking: the staff moves once, and A's first
    // notes (which find no PRINT of their own) stay on the system's first
    // staff.
    auto build = [](PieceBuilder &p, bool move) {
        VoiceBuilder &a = p.voice("A", 0);
        a.note(3, 35).system();
        if (move)
            a.node(SMOVE).with([](Node n) { set_xstaffmove(n, 100); });
        a.note(3, 35).note(3, 35).print(1).note(3, 35);
        p.voice("B").note(3, 35).system().note(2, 35);
        p.voice("C").note(3, 35).system().note(4, 35);
        p.voice("D", 1).note(3, 35).system().note(3, 35).note(3, 35).note(3, 35);
    };
    build(piece, false);
    format();
    int16_t natural = staff_data[2].ymid;

    PieceBuilder moved;
    build(moved, true);
    Dump d = format();
    EXPECT_EQ(staff_data[2].ymid, natural - 100);
    EXPECT_TRUE(has_line_starting(d, "2.0 v0:1 t0"));
    EXPECT_TRUE(has_line_starting(d, "2.0 v0:2 t16384"));
    EXPECT_TRUE(has_line_starting(d, "2.1 v1:1 t0"));
    EXPECT_TRUE(has_line_starting(d, "3.0 v0:3 t32768"));
}

TEST_F(ChainPassTest, GraceChordWithOneStemSetByHandFollowsIt)
{
    // A grace chord in which one note has its stem set by hand and the
    // other takes the staff's direction (the NIFF import makes such
    // chords). The same direction on both makes one stem, which keeps the
    // hand-set direction rather than the one grace notes take from the
    // note they lead to; different ones split the chord. The hand-set
    // note may be the lower one, sorted in front of the open one: the open
    // note follows it all the same, and the stem is not left split with
    // half of it lacking a beam end.
    const struct {
        int set, staff;
        bool lower;
        const char *first, *second;
    } cases[] = {
        {1, 1, false, " dn", " dn"},
        {2, 2, false, " up", " up"},
        {1, 2, false, " dn", " up"},
        {1, 1, true, " dn", " dn"},
        {2, 2, true, " up", " up"},
        {1, 2, true, " dn", " up"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("set " + std::to_string(c.set) + (c.lower ? " on the lower note" : " on the upper note") +
                     ", staff direction " + std::to_string(c.staff));
        PieceBuilder p;
        VoiceBuilder &v = p.voice("A");
        set_xprintdir(next(v.vinfo()), c.staff);
        auto hand_set = [&c](Node n) { set_xdir(n, uint32_t(c.set)); };
        if (c.lower)
            v.note(3, 37).grace().with(hand_set).chord(3, 39).grace();
        else
            v.note(3, 37).grace().chord(3, 39).grace().with(hand_set);
        v.note(3, 35);
        reports.reports.clear();
        Dump d = format();
        ASSERT_EQ(d.size(), 3u);
        EXPECT_NE(d[0].find(c.first), std::string::npos) << d[0];
        EXPECT_NE(d[1].find(c.second), std::string::npos) << d[1];
        for (const Report &r : reports.reports)
            EXPECT_LT(r.level, 3) << r.message;
    }
}

TEST_F(ChainPassTest, ChordOfTupletsWithinFiftyTicksIsPlacedAsOne)
{
    // Tuplets of 254 and 255 quarters in the time of 251 (the NIFF import
    // takes counts up to 255) last 4048 and 4032 ticks: close enough for
    // the chord to keep both, so its placement takes them as equal.
    VoiceBuilder &v = piece.voice("A");
    set_xprintdir(next(v.vinfo()), STEM_UP);
    v.note(3, 35).tuplet(254, 251).chord(3, 37).tuplet(255, 251).note(3, 35);
    EXPECT_EQ(format().size(), 3u);
    for (const Report &r : reports.reports)
        EXPECT_LT(r.level, 3) << r.message;
}

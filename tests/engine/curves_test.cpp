// Ties, slurs, bends and glissandi on chords whose positions the tests set
// as spacing would, drawn by the ties and slurs pass or by the curve
// drawers directly: golden element dumps derived from the parameter
// defaults.
//
// The staff: middle line y 5000, 50 between lines (lines 4900..5100, so
// staff_top_y is 4900 and staff_bottom_y 5100). A head's xhdy is its
// bottom. Defaults: shortest tie p192 80, tie gap to the head p211 15, tie
// gap to the line p210 35, slur gap p222 20, control points p378 250 /
// p379 1250 / p380 60 / p381 100 / p382 50 / p383 150, largest slur slope
// p228 0.4, glissando shortest p642 40, clip gaps p620 30 and p621 10.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/beams.h"
#include "engine/chord_drawing.h"
#include "engine/curves.h"
#include "engine/chain_drawing_fixture.h"
#include "engine/ties_pass.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/staff_chains.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_numbers.h"
#include "params/param_table.h"
#include "params/params_services.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"
#include "support/internal_reports.h"

namespace {

using CurveTest = ChainDrawingTest;

TEST_F(CurveTest, ControlPointsFollowTheLengthBands)
{
    // Up to p378 the offsets grow with the length (L x 60/250, L x 50/250);
    // between p378 and p379 they run from (60, 50) to (100, 150); past p379
    // they stay there. Side 1 bends down; the outline halves the height and
    // doubles the run, to at most L/2 - 10. A slanted chord turns the
    // offsets with it: 300 long at 3-4-5 slope gives a 60 + 50 x 40/1000
    // = 62 run and 50 + 50 x 100/1000 = 55 rise.
    struct Case {
        int x1, y1, x2, y2, side;
        bool outline;
        int c1x, c1y, c2x, c2y;
    } cases[] = {
        {1000, 5000, 1200, 5000, 2, false, 1048, 5040, 1152, 5040},
        {1000, 5000, 1200, 5000, 1, false, 1048, 4960, 1152, 4960},
        {1000, 5000, 2000, 5000, 2, false, 1090, 5125, 1910, 5125},
        {1000, 5000, 3000, 5000, 2, false, 1100, 5150, 2900, 5150},
        {1000, 5000, 1200, 5000, 2, true, 1090, 5020, 1110, 5020},
        {1000, 5000, 1240, 5180, 2, false, 1016, 5081, 1157, 5186},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x2);
        int16_t c1x, c1y, c2x, c2y;
        slur_control_points(int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2), NIL, c.side, c.outline,
                            &c1x, &c1y, &c2x, &c2y);
        EXPECT_EQ((std::vector<int>{c1x, c1y, c2x, c2y}), (std::vector<int>{c.c1x, c.c1y, c.c2x, c.c2y}));
    }
}

TEST_F(CurveTest, ControlPointsWithLengthsOutOfOrderKeepTheFirstOffsets)
{
    // A first length of 0 or a second length not past the first leave no
    // band to scale in: every curve takes the offsets (60, 50).
    for (int16_t first : {int16_t(0), int16_t(-5), int16_t(1250), int16_t(1300)}) {
        SCOPED_TRACE(first);
        param_array[PARAM_FIRST_SLUR_LENGTH_NEXT].normal.i = first;
        int16_t c1x, c1y, c2x, c2y;
        slur_control_points(1000, 5000, 1200, 5000, NIL, 2, false, &c1x, &c1y, &c2x, &c2y);
        EXPECT_EQ((std::vector<int>{c1x, c1y, c2x, c2y}), (std::vector<int>{1060, 5050, 1140, 5050}));
    }
}

TEST_F(CurveTest, TiesKeepTheShortestLengthAndMarkTheirTargetChord)
{
    // drawtie takes p211 off the end. 215 - 15 = 200 long: (48, 40) as
    // above. 45 - 15 = 30 long lacks 50 of p192: both ends would move out by
    // 25, but only as far as the p211 gap, to the heads' edges at 985 and
    // 1045; the 60-long tie gets (14, 12). Dashed ties take p415/p416
    // dashes and p668's thin centre.
    struct Case {
        int x1, x2, side, dashed;
        std::string curve;
    } cases[] = {
        {1000, 1215, 2, 0, "curve p4 o0:0 ps0/0 x1000 y5000 c1 1048,5040 c2 1152,5040 x2 1200 y2 5000 fat1 dash0/0"},
        {1000, 1045, 2, 0, "curve p4 o0:0 ps0/0 x985 y5000 c1 999,5012 c2 1031,5012 x2 1045 y2 5000 fat1 dash0/0"},
        {1000, 1215, 1, 1, "curve p4 o0:0 ps0/0 x1000 y5000 c1 1048,4960 c2 1152,4960 x2 1200 y2 5000 fat0 dash2/2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.curve);
        fresh();
        std::vector<Node> notes = chain({{1000, 4975}, {1300, 4975}});
        Node cd = cddatptr(notes[1]);
        drawtie(int16_t(c.x1), 5000, int16_t(c.x2), notes[0], cd, 0, int16_t(c.dashed), c.side, 0);
        EXPECT_EQ(ge_dump_codes({GP_TIE}), Dump{c.curve});
    }
    // The arriving tie's outline (half height: 5020) and middle are kept at
    // the target chord for the slurs that pass over it.
    Node cd = cddatptr(piece[0].notes[1]);
    EXPECT_EQ(xpreloy(cd), 4980);
    EXPECT_EQ(xprex(cd), 1100);
}

TEST_F(CurveTest, TiesOfThePass)
{
    // Two quarters at the same step, heads 300 apart with xhdy 5000 (a line
    // position: the tie stands p210 = 35 off it, at 5035, above). The tie
    // starts past the head: 1000 + 60 + 15 = 1075, and ends p211 before the
    // next head: 1285. 210 long: offsets (50, 42).
    // Hang right: a tie of p651 = 100 from the start (85 after p211), with
    // offsets (20, 17), and none to the next note. Left only: no tie.
    // Hang left on a note with a tie field where none arrives: 100 long
    // into its head (1200..1285); with left only as well it is the only tie.
    struct Case {
        const char *name;
        std::function<void(Node)> first, second;
        Dump curves;
        int16_t hang_left = 100, hang_right = 100; // p652, p651
    } cases[] = {
        {"plain", nullptr, nullptr,
         {"curve p4 o0:0 ps0/0 x1075 y5035 c1 1125,5077 c2 1235,5077 x2 1285 y2 5035 fat1 dash0/0"}},
        {"hang right", [](Node t) { set_xhangRtie(t, 1); }, nullptr,
         {"curve p4 o0:0 ps0/0 x1075 y5035 c1 1095,5052 c2 1140,5052 x2 1160 y2 5035 fat1 dash0/0"}},
        {"left only", [](Node t) { set_xleftonlytie(t, 1); }, nullptr, {}},
        {"hang left", [](Node t) { set_xleftonlytie(t, 1); },
         [](Node t) {
             set_xhangLtie(t, 1);
             set_xleftonlytie(t, 1);
         },
         {"curve p4 o0:1 ps0/0 x1200 y5035 c1 1220,5052 c2 1265,5052 x2 1285 y2 5035 fat1 dash0/0"}},
        // Each hang its own length: right 140 (125 drawn, offsets 30, 25),
        // left 115 (1185..1285, offsets 24, 20).
        {"hang right 140", [](Node t) { set_xhangRtie(t, 1); }, nullptr,
         {"curve p4 o0:0 ps0/0 x1075 y5035 c1 1105,5060 c2 1170,5060 x2 1200 y2 5035 fat1 dash0/0"}, 115, 140},
        {"hang left 115", [](Node t) { set_xleftonlytie(t, 1); },
         [](Node t) {
             set_xhangLtie(t, 1);
             set_xleftonlytie(t, 1);
         },
         {"curve p4 o0:1 ps0/0 x1185 y5035 c1 1209,5055 c2 1261,5055 x2 1285 y2 5035 fat1 dash0/0"}, 115, 140},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        param_array[PARAM_LENGTH_TIE_HANG_LEFT].normal.i = c.hang_left;
        param_array[PARAM_LENGTH_TIE_HANG_RIGHT].normal.i = c.hang_right;
        std::vector<Node> notes = chain({{1000, 5000, 30}, {1300, 5000, 30}});
        set_xtie(notes[0], 2);
        if (c.first)
            tsmod_before(notes[0], c.first);
        if (c.second) {
            set_xtie(notes[1], 2);
            tsmod_before(notes[1], c.second);
        }
        ASSERT_EQ(slurtie_and_marks(), 1);
        EXPECT_EQ(ge_dump_codes({GP_TIE}), c.curves);
        EXPECT_TRUE(reports.reports.empty());
    }
    param_table_init(ParamTableInputs{});
}

TEST_F(CurveTest, ATieEndsAtANoteWithinFiftyTicksOfItsEndTime)
{
    // The tied quarter starts at 0, so its tie waits for a note at 16384;
    // times of tuplets and of rounded durations land a few ticks off it,
    // and a note within 50 either side still ends the tie (the plain tie of
    // TiesOfThePass, 1075..1285). Earlier than 16334 the note comes before
    // the tie's end: the tie runs on to the system's edge. Later than 16434
    // the tie's end went by without its note: it is dropped, drawn nowhere.
    const std::string plain =
        "curve p4 o0:0 ps0/0 x1075 y5035 c1 1125,5077 c2 1235,5077 x2 1285 y2 5035 fat1 dash0/0";
    struct Case {
        int32_t time; // of the second chord
        const char *drawn; // "plain", "edge" or "none"
    } cases[] = {
        {16384 - 51, "edge"}, {16384 - 50, "plain"}, {16384 - 49, "plain"}, {16384 - 3, "plain"},
        {16384 + 3, "plain"}, {16384 + 49, "plain"},  {16384 + 50, "plain"}, {16384 + 51, "none"},
    };
    // A page 3000 units wide, so that the system's edge stands well right
    // of the second head.
    struct Page {
        decltype(page_pixels) pixels = page_pixels;
        decltype(screen_scale) scale = screen_scale;
        ~Page()
        {
            page_pixels = pixels;
            screen_scale = scale;
        }
    } kept;
    screen_scale = 10;
    page_pixels.width = 300;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        fresh();
        std::vector<Node> notes = chain({{1000, 5000, 30}, {1300, 5000, 30}});
        set_xtie(notes[0], 2);
        set_xswholec(next(cddatptr(notes[1])), uint32_t(c.time));
        staff_data[0].spcnext[0] = c.time;
        ASSERT_EQ(slurtie_and_marks(), 1);
        const Dump ties = ge_dump_codes({GP_TIE});
        if (std::string(c.drawn) == "none") {
            EXPECT_EQ(ties, Dump{});
            continue;
        }
        ASSERT_EQ(ties.size(), 1u);
        if (std::string(c.drawn) == "plain") {
            EXPECT_EQ(ties[0], plain);
        } else {
            // To the staff's right end on this page, 2785, and p193 (160)
            // past it: 1870 long, past p379, offsets (100, 150).
            EXPECT_EQ(ties[0], "curve p4 o0:0 ps0/0 x1075 y5035 c1 1175,5185 c2 2845,5185 x2 2945 y2 5035 fat1 dash0/0");
        }
    }
}

TEST_F(CurveTest, TiesInAChord)
{
    // Two two-note chords (stems up), every note tied: the ties into the
    // second chord take their y at its notes, and the second chord's own
    // ties run off the system at the same y. Automatic: the lower note's
    // tie goes below, the upper's above. The lower head's xhdy 5000 is a
    // line position: below it, with its tied neighbour a step up still
    // undecided (xtieup clear), the tie stands p210 under it, 4965. The
    // upper head (5025) lies 25 under the line position 5050: 5050 + 35 =
    // 5085. Both tied above: the lower head (4975) gives 5000 + 35 = 5035;
    // the upper head on a line position, over a neighbour tied above, goes
    // a space lower: 5000 - 50 + 35 = 4985.
    struct Case {
        int tie, ylow, yhigh;
        std::vector<int> ys;
    } cases[] = {
        {3, 5000, 5025, {4965, 5085, 4965, 5085}},
        {2, 4975, 5000, {5035, 4985, 5035, 4985}},
        // Both tied below, the mirror: the lower head (4975) gives 5000 -
        // 35 = 4965; the upper on a line position with no tied neighbour
        // above it hangs a space under it: 5000 + 50 - 35 = 5015.
        {1, 4975, 5000, {4965, 5015, 4965, 5015}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tie);
        fresh();
        std::vector<Node> notes =
            chords({{{1000, c.ylow, 30}, {1000, c.yhigh, 31}}, {{1300, c.ylow, 30}, {1300, c.yhigh, 31}}});
        for (Node n : notes)
            set_xtie(n, uint32_t(c.tie));
        ASSERT_EQ(slurtie_and_marks(), 1);
        std::vector<int> ys;
        for (const std::string &l : ge_dump_codes({GP_TIE}))
            ys.push_back(std::atoi(l.c_str() + l.find(" y") + 2));
        EXPECT_EQ(ys, c.ys);
    }
}

TEST_F(CurveTest, ClusterTiesOnTheOutsideStartAtTheHead)
{
    // A three-note cluster, stems up, all tied automatically: below, below
    // (the middle note, opposite its stem) and above. Ties of a cluster
    // start past the stem (1058 + 60 + 15 = 1133) and end before it (1358
    // - 60, less p211: 1283); the single tie above the top note starts at
    // its head (1000 + 60 + 15 = 1075). The two below stay at the stem.
    std::vector<Node> notes = chords({{{1000, 4975, 30}, {1000, 5000, 31}, {1000, 5025, 32}},
                                      {{1300, 4975, 30}, {1300, 5000, 31}, {1300, 5025, 32}}});
    for (int i = 0; i < 6; ++i)
        set_xcluster(ntdata_of(notes[size_t(i)]), 1);
    for (int i = 0; i < 3; ++i)
        set_xtie(notes[size_t(i)], 3);
    ASSERT_EQ(slurtie_and_marks(), 1);
    std::vector<std::pair<int, int>> ends;
    for (const std::string &l : ge_dump_codes({GP_TIE}))
        ends.emplace_back(std::atoi(l.c_str() + l.find(" x") + 2), std::atoi(l.c_str() + l.find(" x2 ") + 4));
    EXPECT_EQ(ends, (std::vector<std::pair<int, int>>{{1133, 1283}, {1133, 1283}, {1075, 1285}}));
}

TEST_F(CurveTest, SlursOfThePass)
{
    // Quarters 300 apart, heads on the middle line (xhdy 4975). Stems down
    // and slur above: each end at the head, p225 = 30 right of its x, p222
    // = 20 over the chord's highest y (the head's top, 5025): 5045. 600
    // long: offsets 60 + 350 x 40/1000 = 74 and 50 + 350 x 100/1000 = 85.
    // The middle head (5025) stays under the outline (85/2 over the ends).
    // An automatic slur goes above when a slurred stem points down, else
    // below: stems up, at the heads, p227 = 30 right and 20 under the
    // lowest y (4975): 4955.
    // A split at the middle chord ends the slur there and starts another:
    // two 300 long, offsets 60 + 50 x 40/1000 = 62 and 50 + 50 x 100/1000 = 55.
    struct Case {
        const char *name;
        int dir, slur;
        bool split;
        Dump curves;
    } cases[] = {
        {"above", 1, 2, false,
         {"curve p5 o0:0 ps0/0 x1030 y5045 c1 1104,5130 c2 1556,5130 x2 1630 y2 5045 fat1 dash0/0"}},
        {"automatic, stems down", 1, 3, false,
         {"curve p5 o0:0 ps0/0 x1030 y5045 c1 1104,5130 c2 1556,5130 x2 1630 y2 5045 fat1 dash0/0"}},
        {"automatic, stems up", 2, 3, false,
         {"curve p5 o0:0 ps0/0 x1030 y4955 c1 1104,4870 c2 1556,4870 x2 1630 y2 4955 fat1 dash0/0"}},
        {"below", 2, 1, false,
         {"curve p5 o0:0 ps0/0 x1030 y4955 c1 1104,4870 c2 1556,4870 x2 1630 y2 4955 fat1 dash0/0"}},
        {"split", 1, 2, true,
         {"curve p5 o0:0 ps0/0 x1030 y5045 c1 1092,5100 c2 1268,5100 x2 1330 y2 5045 fat1 dash0/0",
          "curve p5 o0:1 ps0/0 x1330 y5045 c1 1392,5100 c2 1568,5100 x2 1630 y2 5045 fat1 dash0/0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        std::vector<Node> notes = chain({{1000, 4975, 30, c.dir}, {1300, 4975, 30, c.dir}, {1600, 4975, 30, c.dir}});
        set_xslur(notes[0], uint32_t(c.slur));
        set_xslur(notes[1], uint32_t(c.slur));
        if (c.split)
            tsmod_before(notes[1], [](Node t) { set_xsplitslur(t, 1); });
        ASSERT_EQ(slurtie_and_marks(), 1);
        EXPECT_EQ(ge_dump_codes({GP_SLUR}), c.curves);
        EXPECT_TRUE(reports.reports.empty());
    }
}

TEST_F(CurveTest, ASlurToAChordDrawnWithItsNeighbourEndsAtItsHead)
{
    // A chord a beam drew as part of the chord at its x has no extents of
    // its own: the slur ends at its head (4975), above or below, not at the
    // unset extent.
    for (int slur : {2, 1}) {
        SCOPED_TRACE(slur == 2 ? "above" : "below");
        fresh();
        const int dir = slur == 2 ? 1 : 2;
        std::vector<Node> notes = chain({{1000, 4975, 30, dir}, {1300, 4975, 30, dir}});
        reset_chord_extents(cddatptr(notes[1]));
        set_xslur(notes[0], uint32_t(slur));
        ASSERT_EQ(slurtie_and_marks(), 1);
        Dump slurs = ge_dump_codes({GP_SLUR});
        ASSERT_EQ(slurs.size(), 1u);
        EXPECT_NE(slurs[0].find(" y2 4975"), std::string::npos) << slurs[0];
        EXPECT_TRUE(reports.reports.empty());
    }
}

TEST_F(CurveTest, AGraceSlurEndsAtTheNextNormalChord)
{
    // A grace eighth slurred into a quarter: the slur files under the
    // grace class and closes at the quarter, which carries no slur field.
    std::vector<Node> notes = chain({{900, 4975, 30, 1, 4, 1}, {1100, 4975, 30, 1}, {1400, 4975, 30, 1}});
    set_xslur(notes[0], 2);
    ASSERT_EQ(slurtie_and_marks(), 1);
    Dump slurs = ge_dump_codes({GP_SLUR});
    ASSERT_EQ(slurs.size(), 1u);
    EXPECT_EQ(slurs[0].substr(0, 13), "curve p5 o0:0");
    EXPECT_LT(std::atoi(slurs[0].c_str() + slurs[0].find(" x2 ") + 4), 1200);
    for (const slur_struct &r : slur_buffer[0][0])
        EXPECT_EQ(r.begx, 0);
}

TEST_F(CurveTest, LongSlursTiltTowardTheirClashBeforeTheyLift)
{
    // A slur 1200 long over high middle heads, its start low and its end
    // high. With p360 on, the low start first rises toward the clash, and
    // only what is still missing lifts the whole curve; with p360 off both
    // ends lift together. Either way every middle head ends under the
    // curve's outline, and the tilted slur has the smaller rise.
    auto draw = [&](int16_t p360) {
        fresh();
        param_array[PARAM_START_LONG_RAISED_SLURS].normal.i = p360;
        std::vector<Node> notes = chain({{1000, 4875, 26, 1},
                                         {1300, 5175, 32, 1},
                                         {1600, 5225, 33, 1},
                                         {1900, 5175, 32, 1},
                                         {2200, 5025, 29, 1}});
        for (int i = 0; i < 4; ++i)
            set_xslur(notes[size_t(i)], 2);
        EXPECT_EQ(slurtie_and_marks(), 1);
        Dump slurs = ge_dump_codes({GP_SLUR});
        EXPECT_EQ(slurs.size(), 1u);
        int y1 = 0, y2 = 0, x1 = 0, x2 = 0, c1x, c1y, c2x, c2y;
        if (!slurs.empty())
            std::sscanf(slurs[0].c_str(), "curve p5 o0:0 ps0/0 x%d y%d c1 %d,%d c2 %d,%d x2 %d y2 %d", &x1, &y1,
                        &c1x, &c1y, &c2x, &c2y, &x2, &y2);
        return std::vector<int>{x1, y1, x2, y2};
    };
    const std::vector<int> level = draw(0), tilted = draw(1);
    SCOPED_TRACE(testing::PrintToString(level) + " " + testing::PrintToString(tilted));
    // Without the tilt the ends keep their difference (4895 + c, 5045 + c).
    EXPECT_EQ(level[3] - level[1], 150);
    EXPECT_LT(tilted[3] - tilted[1], 150);
    EXPECT_GE(tilted[3], tilted[1]);
    // The tilted slur needs less lift at its high end.
    EXPECT_LT(tilted[3], level[3]);
}

TEST_F(CurveTest, ASlurOverAWholeSystemIsLevel)
{
    // Open at both ends: one line spacing over the staff's top line, 5150,
    // from the notes' start less p669 to the given end.
    std::vector<Node> notes = chain({{1000, 4975, 30, 1}, {1300, 4975, 30, 1}});
    slur_struct *r = slur_record(0, 0, 2, 0);
    ASSERT_NE(r, nullptr);
    r->head = r->tail = cddatptr(notes[0]);
    r->begx = r->begy = SLUR_CONTINUED;
    r->staff = 0;
    drawslur(2000, SLUR_CONTINUED, 0, 2, 0, 0, 0, NIL);
    Dump slurs = ge_dump_codes({GP_SLUR});
    ASSERT_EQ(slurs.size(), 1u);
    int x1, y1, c1x, c1y, c2x, c2y, x2, y2;
    ASSERT_EQ(std::sscanf(slurs[0].c_str(), "curve p5 o0:0 ps0/0 x%d y%d c1 %d,%d c2 %d,%d x2 %d y2 %d", &x1, &y1,
                          &c1x, &c1y, &c2x, &c2y, &x2, &y2),
              8);
    EXPECT_EQ(y1, y2);
    EXPECT_GE(y1, 5150);
    EXPECT_EQ(c1y, c2y);
    EXPECT_EQ(x2, 2000);
    EXPECT_EQ(r->head, NIL);
    EXPECT_EQ(r->begx, 0);
    // A record asked for with an undecided side is none.
    EXPECT_EQ(slur_record(0, 0, 3, 0), nullptr);
}

TEST_F(CurveTest, GlissandoKeepsItsShortestLength)
{
    // Stems up: the line runs from stem to stem (1058 -> 1158, heads'
    // middles 5000 -> 5100), clipped p620 = 30 off the heads: from 1088 to
    // 1068, 20 short of nothing. Missing 40 + 20 = 60: the room of 30 on
    // the left and 90 on the right gives 15 and 45, so 1073..1113, exactly
    // p642 long. Heads far apart keep their clip: 1088..1368. Only a
    // shortest length past what the room can give grows the whole line: at
    // 200 the 220 missing exceed the room of 120, so line and clip move out
    // 110 each way: line 948..1268, clip 978..1178.
    struct Case {
        int x2, clip1, clip2;
        int16_t shortest = 40;
        int line1 = 1058, line2 = 0; // 0: the second stem, x2 + 58
    } cases[] = {{1100, 1073, 1113}, {1400, 1088, 1368}, {1100, 978, 1178, 200, 948, 1268}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x2);
        fresh();
        param_array[PARAM_MIN_H_LENGTH_GLISSANDO].normal.i = c.shortest;
        std::vector<Node> notes = chain({{1000, 4975, 30}, {c.x2, 5075, 34}});
        set_xgliss(notes[0], 1);
        ASSERT_EQ(slurtie_and_marks(), 1);
        Dump lines = ge_dump_codes({GP_GLISSANDO});
        ASSERT_EQ(lines.size(), 1u);
        int x1, y1, x2, y2, w, cx1, cy1, cx2, cy2;
        ASSERT_EQ(std::sscanf(lines[0].c_str(), "line p73 o0:0 ps0/0 x%d y%d x2 %d y2 %d w%d clip%d,%d,%d,%d", &x1,
                              &y1, &x2, &y2, &w, &cx1, &cy1, &cx2, &cy2),
                  9);
        EXPECT_EQ((std::vector<int>{x1, y1, x2, y2, cx1, cx2}),
                  (std::vector<int>{c.line1, 5000, c.line2 ? c.line2 : c.x2 + 58, 5100, c.clip1, c.clip2}));
    }
    param_table_init(ParamTableInputs{});
}

TEST_F(CurveTest, BendsOnTablatureAreLabelledInSteps)
{
    // A bend of q semitones on tablature: an arrow and, for a lone note, its
    // size: 1 "1/2", 2 "Full", 3 "1 1/2", 4 "2".
    struct Case {
        int q;
        const char *label;
    } cases[] = {{1, "\"1/2\""}, {2, "\"Full\""}, {3, "\"1 1/2\""}, {4, "\"2\""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.q);
        fresh();
        std::vector<Node> notes = chain({{1000, 4975, 30}, {1300, 4975, 30}});
        for (Node n : notes)
            set_xtabtyp(ntdata_of(n), 1);
        set_xpitch(notes[0], 60 * 256);
        set_xpitch(notes[1], uint32_t((60 + c.q) * 256));
        GEinit(0);
        draw_bend(notes[0], notes[1], 2, 1075, 5000, 1285, 5000, 0, 0, 0);
        EXPECT_EQ(ge_dump_codes({GP_BEND}).size(), 1u);
        Dump labels = ge_dump_codes({GP_BEND_LABEL});
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_NE(labels[0].find(c.label), std::string::npos) << labels[0];
    }
}

TEST_F(CurveTest, BendTiesDrawTwoStrokesToTheirApex)
{
    // A bend tie from a head at 4975 to one at 5075: from (1075, 5000) to
    // (1285, 5100), 232 long; the apex stands p623 = 70 off the chord's
    // middle: (1075 + 116 cos - 70 sin, 5000 + 116 sin + 70 cos) with
    // tan = 100/210: (1149, 5113).
    int16_t ax, ay;
    bend_apex(1075, 5000, 1285, 5100, NIL, 2, &ax, &ay);
    EXPECT_EQ((std::vector<int>{ax, ay}), (std::vector<int>{1149, 5113}));
    std::vector<Node> notes = chain({{1000, 4975, 30}, {1300, 5075, 34}});
    set_xtie(notes[0], 2);
    set_xbendtie(notes[0], 1);
    GEinit(0);
    ASSERT_EQ(slurtie_and_marks(), 1);
    Dump strokes = ge_dump_codes({GP_BEND});
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].substr(0, strokes[0].find(" w")), "line p71 o0:0 ps0/0 x1075 y5000 x2 1149 y2 5113");
    EXPECT_EQ(strokes[1].substr(0, strokes[1].find(" w")), "line p71 o0:0 ps0/0 x1149 y5113 x2 1285 y2 5100");
    EXPECT_TRUE(ge_dump_codes({GP_TIE}).empty());
}

} // namespace

namespace {

TEST_F(CurveTest, HangingSlursOpenAndCloseAtOneChord)
{
    // A slur field at a chord whose TSMOD has hang right or left only is
    // opened and closed there (x 1030, y 5045 as above). Hang right ends it
    // p649 = 110 further right: 110 long, offsets (26, 22). Left only ends
    // it where it starts, so nothing is drawn, unless hang left has moved
    // the start p650 = 110 to the left. The next chord carries no slur.
    struct Case {
        const char *name;
        std::function<void(Node)> bits;
        Dump curves;
        int16_t hang_left = 110, hang_right = 110; // p650, p649
    } cases[] = {
        {"hang right", [](Node t) { set_xhangRslur(t, 1); },
         {"curve p5 o0:0 ps0/0 x1030 y5045 c1 1056,5067 c2 1114,5067 x2 1140 y2 5045 fat1 dash0/0"}},
        {"left only", [](Node t) { set_xleftonlyslur(t, 1); }, {}},
        {"left only, hang left",
         [](Node t) {
             set_xleftonlyslur(t, 1);
             set_xhangLslur(t, 1);
         },
         {"curve p5 o0:0 ps0/0 x920 y5045 c1 946,5067 c2 1004,5067 x2 1030 y2 5045 fat1 dash0/0"}},
        // Each hang its own length, set apart: right 140 ends at 1170 with
        // offsets (140 x 60 / 250, 140 x 50 / 250) = (33, 28); left 125
        // starts at 905 with (30, 25).
        {"hang right 140", [](Node t) { set_xhangRslur(t, 1); },
         {"curve p5 o0:0 ps0/0 x1030 y5045 c1 1063,5073 c2 1137,5073 x2 1170 y2 5045 fat1 dash0/0"}, 125, 140},
        {"left only, hang left 125",
         [](Node t) {
             set_xleftonlyslur(t, 1);
             set_xhangLslur(t, 1);
         },
         {"curve p5 o0:0 ps0/0 x905 y5045 c1 935,5070 c2 1000,5070 x2 1030 y2 5045 fat1 dash0/0"}, 125, 140},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        param_array[PARAM_LENGTH_SLUR_HANG_LEFT].normal.i = c.hang_left;
        param_array[PARAM_LENGTH_SLUR_HANG_RIGHT].normal.i = c.hang_right;
        std::vector<Node> notes = chain({{1000, 4975, 30, 1}, {1300, 5275, 36, 1}});
        set_xslur(notes[0], 2);
        tsmod_before(notes[0], c.bits);
        ASSERT_EQ(slurtie_and_marks(), 1);
        EXPECT_EQ(ge_dump_codes({GP_SLUR}), c.curves);
        EXPECT_TRUE(reports.reports.empty());
    }
    param_table_init(ParamTableInputs{});
}

TEST_F(CurveTest, AnUndecidedSideClosesNothing)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    // A stem direction still 3 reaches endchord as the side: reported, and
    // the records of both real sides stay as they were.
    std::vector<Node> notes = chain({{1000, 4975, 30, 1}, {1300, 4975, 30, 1}});
    slur_struct *above = slur_record(0, 0, 2, 0);
    above->head = above->tail = cddatptr(notes[0]);
    above->begx = 1030;
    above->begy = 5045;
    endchord(notes[1], NIL, 0, 0, 3, 0, NIL);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].message, "Slur direction confusion in endchord.");
    EXPECT_TRUE(ge_dump_codes({GP_SLUR}).empty());
    EXPECT_EQ(above->begx, 1030);
    EXPECT_EQ(xslurend(cddatptr(notes[1])), 0u);
}

TEST_F(CurveTest, OnlyTieBytesThatComeBackAsTheSameTieAreCarried)
{
    // Each byte holds a staff step in 7 bits, bit 7 dashed, 0 ending the
    // list: a step outside 1..127 (0 only dashed) would come back as
    // another tie, so it is drawn to the system end but not carried. Five
    // per side; a sixth is dropped.
    chain({{1000, 4975, 30}});
    Node end = piece[0].end();
    voice_data[0].sys_start = piece[0].head();
    voice_data[0].sys_end = end;
    systie_clear();
    struct Tie {
        int position, dashed;
    } ties[] = {{-3, 0}, {0, 0}, {128, 0}, {200, 1}, {0, 1}, {127, 0}, {30, 1}, {1, 0}, {2, 0}, {3, 0}};
    for (const Tie &t : ties)
        systie_set(0, 2, int16_t(t.position), int16_t(t.dashed));
    systie_set(0, 1, 35, 0);
    std::vector<unsigned> up, down;
    for (int i = 0; i < 5; ++i) {
        up.push_back(xsys_tieup(end, i));
        down.push_back(xsys_tiedown(end, i));
    }
    EXPECT_EQ(up, (std::vector<unsigned>{128, 127, 30 + 128, 1, 2}));
    EXPECT_EQ(down, (std::vector<unsigned>{35, 0, 0, 0, 0}));
}

} // namespace

namespace {

TEST_F(CurveTest, TheTieStackKeepsAtMost255Ties)
{
    // Each start of a tie whose end has not come is kept until 255 wait;
    // later ones are built over the last place and not kept.
    std::vector<Node> notes = chain({{1000, 4975, 30}, {1300, 4975, 30}});
    set_xtie(notes[0], 2);
    ties_onto_system();
    for (int i = 0; i < 300; ++i)
        tie_note(notes[0], 0, 0, NIL);
    EXPECT_EQ(tiefree - tie_buffer, 255);
    // A cross-staff flag with no staff beyond leaves the tie on its own.
    set_xother_staff(ntdata_of(notes[1]), 1);
    tie_note(notes[1], 0, 0, NIL);
    Dump ties = ge_dump_codes({GP_TIE});
    ASSERT_EQ(ties.size(), 1u);
    EXPECT_NE(ties[0].find(" ps0/0 "), std::string::npos) << ties[0];
    EXPECT_EQ(tiefree - tie_buffer, 254);
}

} // namespace

namespace {

TEST_F(CurveTest, AnAutomaticSlurTakesTheSideOfTheOpenSlur)
{
    // Stems up would put an automatic slur below; a slur already open above
    // on the layer takes it, so one slur runs above from the first chord to
    // the first without a slur field, its ends at the stem ends.
    std::vector<Node> notes = chain({{1000, 4975, 30}, {1300, 4975, 30}, {1600, 4975, 30}});
    set_xslur(notes[0], 2);
    set_xslur(notes[1], 3);
    ASSERT_EQ(slurtie_and_marks(), 1);
    Dump slurs = ge_dump_codes({GP_SLUR});
    ASSERT_EQ(slurs.size(), 1u);
    int x1, y1, c1x, c1y, c2x, c2y, x2, y2;
    ASSERT_EQ(std::sscanf(slurs[0].c_str(), "curve p5 o0:0 ps0/0 x%d y%d c1 %d,%d c2 %d,%d x2 %d y2 %d", &x1, &y1,
                          &c1x, &c1y, &c2x, &c2y, &x2, &y2),
              8);
    EXPECT_GT(y1, 5100);
    EXPECT_GT(c1y, y1);
    EXPECT_GT(x2, 1600);
}

} // namespace

// Beam groups on chords whose positions the tests set as spacing would:
// golden element dumps derived by hand from the parameter defaults, and on
// every group the checks that each beamed stem ends on a beam and no beam
// leaves the page.
//
// Staff 0: middle line y 5000, 50 between lines (lines at 4900..5100); a
// head on the line at y L has xhdy L - 25. Staff 1 (the lower staff of a
// piano pair) has its middle line at 4000. Defaults used throughout: slope
// factor p131 0.9, largest slope p180 0.4, smallest p181 0.1, smallest rise
// p323 20, stem length p198 170, head height p141 50, shortest beamed stem
// p206 130, beam width p202 25 (so t = 20, q = 5), beams extend p203 50
// past the end stems, separation p127 40, stem width p197 2, up-stem bottom
// offset p158 35, down-stem top offset p142 15, staff lines 2 wide. Up stems
// stand 58 right of the head's x.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "documents/header.h"
#include "engine/beams.h"
#include "engine/chord_drawing.h"
#include "engine/ge_fixture.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_numbers.h"
#include "params/param_table.h"
#include "params/symbol_metrics.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"

namespace {

using Dump = std::vector<std::string>;

struct Head {
    int x, y, lgval = 4;
};

struct Line {
    int code, x1, y1, x2, y2, w, cx1, cx2;
};

std::vector<Line> lines(std::initializer_list<int> codes)
{
    std::vector<Line> out;
    for (const std::string &l : ge_dump_codes(codes)) {
        Line v{};
        int ps1, ps2, cy1, cy2;
        char owner[16];
        std::sscanf(l.c_str(), "line p%d o%15s ps%d/%d x%d y%d x2 %d y2 %d w%d clip%d,%d,%d,%d", &v.code, owner, &ps1,
                    &ps2, &v.x1, &v.y1, &v.x2, &v.y2, &v.w, &v.cx1, &cy1, &v.cx2, &cy2);
        out.push_back(v);
    }
    return out;
}

class BeamDrawingTest : public GeListFixture {
protected:
    void SetUp() override
    {
        GeListFixture::SetUp();
        look_up_platform_fonts();
        fresh();
    }

    void fresh()
    {
        GEinit(0);
        clear_layout_records();
        piece = PieceBuilder();
        for (int s = 0; s < 2; ++s) {
            SDATA &sd = staff_data[s];
            sd.ymid = int16_t(5000 - 1000 * s);
            sd.yspace = 50;
            sd.nlines = 5;
        }
        first_pstaff = last_pstaff = 0;
        begin_drawing_reports();
    }

    // A chained note's head where spacing and placement would put it, and
    // the time its chord starts in the measure.
    static void at(Node n, int x, int y, int32_t time)
    {
        Node d = ntdata_of(n);
        set_xhdx(d, int16_t(x));
        set_xhdy(d, int16_t(y));
        set_xstemxoff(d, int8_t(xstmdir(d) == STEM_UP ? 58 : 0));
        set_xaccx(d, 0);
        if (Node cd = cddatptr(n)) {
            reset_chord_extents(cd);
            set_xmwholec(next(cd), uint32_t(time));
        }
    }

    // One beam group of one voice on staff 0, a chord per head, all stems
    // one way; its first and last notes.
    std::vector<Node> group(const std::vector<Head> &heads, int dir = STEM_UP)
    {
        VoiceBuilder &v = piece.voice("A", 0, 0);
        for (const Head &h : heads)
            v.note(h.lgval);
        v.layout();
        StaffChain chain(0, 0);
        for (Node n : v.notes)
            chain.chord({n}, dir);
        chain.end_beam();
        int32_t t = 0;
        for (size_t i = 0; i < heads.size(); ++i) {
            at(v.notes[i], heads[i].x, heads[i].y, t);
            t += 131072 >> heads[i].lgval;
        }
        return v.notes;
    }

    void draw(const std::vector<Node> &notes, int16_t staff = 0)
    {
        printbeam(notes.front(), notes.back(), staff, 0);
        check_beamed_stems();
    }

    // Every beamed stem ends within a beam that covers its x; no beam line
    // leaves the page.
    void check_beamed_stems()
    {
        std::vector<Line> beams = lines({GP_BEAM, GP_PARTIAL_BEAM});
        int width = option_word(current_context, OPT_PAGE_WIDTH) * 72;
        int height = option_word(current_context, OPT_PAGE_HEIGHT) * 72;
        for (const Line &b : beams) {
            for (int x : {b.x1, b.x2}) {
                EXPECT_GE(x, 0);
                EXPECT_LE(x, width);
            }
            for (int y : {b.y1, b.y2}) {
                EXPECT_GE(y, 0);
                EXPECT_LE(y, height);
            }
        }
        EXPECT_EQ(beamed_stem_faults(), Dump{});
    }

    PieceBuilder piece;
};

TEST_F(BeamDrawingTest, RisingAndFallingEighths)
{
    // Heads 200 apart at xhdy 4875, 4925, 4975 (rising) or the reverse;
    // stems at 1058, 1258, 1458. Fit: Sxy/Sxx = 20000/80000 = 0.25, x 0.9
    // = 0.225 (rise over the 400 between the end stems 89: kept). At the
    // average head (1200, 4925) the beam stands 50 + 170 above: intercept
    // 5145 - 269 = 4876 (rising), 5145 + 269 = 5414 (falling). No note
    // pushes it and it clears the middle line.
    //
    // Staff fit, rising: ya = 5114 (at 1058) is near the top line 5100:
    // u = 5101 - 5124 = -23, v = 5099 - 5104 = -5, so the start may move by
    // -23..-5; yb = 5204 lies past 5100 + 2t, free. The common range
    // -23..-5 does not hold 0 +- q: the ends move by -5 - 5 = -10, to 5104
    // and 5194. Line: slope 90/400, intercept 5104 - 238.05 -> 4865.
    // Falling: ya = 5175 free; yb = 5085 may move by 6..24 (u = 5101 - 5095,
    // v = 5099 - 5075): both move by 6 + 5 = 11, to 5186 and 5096; slope
    // -90/400, intercept 5186 + 238.05 -> 5424.
    //
    // The beam runs from 1008 to 1508, drawn w/2 = 12 below the line, and
    // is clipped at the end stems (+ the stem width). Stems run from the
    // head + 35 to the line at their x.
    //
    // Stems down stand at the head's x (1000, 1200, 1400) and the line
    // lies 170 under the average head. Falling from xhdy 5075: fit -0.225
    // (0.9 is a float: 1200 x slope is just over -270, cut to -269), at
    // (1200, 5025) the line is 4855, intercept 5124; the notes (each head
    // - 130) and the middle line leave it there. Staff fit: ya = 4899 near
    // the bottom line, u = 4901 - 4909 = -8, v = 4899 - 4889 = 10, holds 0
    // +- 5; yb = 4809 is past 4900 - 2t: it stays. Slope -90/400 from 4899:
    // beam 950..1450 at 4910 and 4797, drawn 12 lower; down stems run from
    // the head + 15 to the line.
    // Falling by steps from xhdy 5125: fit -0.1125, line 4930 at 1200,
    // intercept 5064; ya = 4951 on the fourth line (u -10, v 8), yb = 4906
    // on the bottom line (u -15, v 3). Their common range -10..3 does not
    // hold 0 +- 5: both move by 3 - 5 = -2, to 4949 and 4904; slope
    // -45/400, intercept 4949 + 112.5 cut to 5061.
    struct Case {
        std::vector<Head> heads;
        Dump dump;
        int dir = STEM_UP;
    } cases[] = {
        {{{1000, 4875}, {1200, 4925}, {1400, 4975}},
         {
             "line p17 o0:0 ps0/0 x1008 y5079 x2 1508 y2 5192 w25 clip1058,4799,1460,5472 dash0/0",
             "line p22 o0:0 ps0/0 x1058 y4910 x2 1058 y2 5103 w2 clip778,4630,1338,5383 dash0/0",
             "line p22 o0:1 ps0/0 x1258 y4960 x2 1258 y2 5148 w2 clip978,4680,1538,5428 dash0/0",
             "line p22 o0:2 ps0/0 x1458 y5010 x2 1458 y2 5193 w2 clip1178,4730,1738,5473 dash0/0",
         }},
        {{{1000, 4975}, {1200, 4925}, {1400, 4875}},
         {
             "line p17 o0:0 ps0/0 x1008 y5185 x2 1508 y2 5072 w25 clip1058,5465,1460,4792 dash0/0",
             "line p22 o0:0 ps0/0 x1058 y5010 x2 1058 y2 5185 w2 clip778,4730,1338,5465 dash0/0",
             "line p22 o0:1 ps0/0 x1258 y4960 x2 1258 y2 5140 w2 clip978,4680,1538,5420 dash0/0",
             "line p22 o0:2 ps0/0 x1458 y4910 x2 1458 y2 5095 w2 clip1178,4630,1738,5375 dash0/0",
         }},
        {{{1000, 5075}, {1200, 5025}, {1400, 4975}},
         {
             "line p17 o0:0 ps0/0 x950 y4898 x2 1450 y2 4785 w25 clip1000,5178,1402,4505 dash0/0",
             "line p21 o0:0 ps0/0 x1000 y5090 x2 1000 y2 4899 w2 clip720,5370,1280,4619 dash0/0",
             "line p21 o0:1 ps0/0 x1200 y5040 x2 1200 y2 4854 w2 clip920,5320,1480,4574 dash0/0",
             "line p21 o0:2 ps0/0 x1400 y4990 x2 1400 y2 4809 w2 clip1120,5270,1680,4529 dash0/0",
         },
         STEM_DOWN},
        {{{1000, 5125}, {1200, 5100}, {1400, 5075}},
         {
             "line p17 o0:0 ps0/0 x950 y4942 x2 1450 y2 4885 w25 clip1000,5222,1402,4605 dash0/0",
             "line p21 o0:0 ps0/0 x1000 y5140 x2 1000 y2 4948 w2 clip720,5420,1280,4668 dash0/0",
             "line p21 o0:1 ps0/0 x1200 y5115 x2 1200 y2 4926 w2 clip920,5395,1480,4646 dash0/0",
             "line p21 o0:2 ps0/0 x1400 y5090 x2 1400 y2 4903 w2 clip1120,5370,1680,4623 dash0/0",
         },
         STEM_DOWN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.heads.front().y);
        fresh();
        draw(group(c.heads, c.dir));
        EXPECT_EQ(ge_dump_codes({GP_BEAM, GP_PARTIAL_BEAM, 21, 22}), c.dump);
        // Heads, no flags.
        EXPECT_EQ(ge_dump_codes({GP_NOTE_HEAD}).size(), 3u);
        EXPECT_TRUE(ge_dump_codes({GP_FLAG_UP, GP_FLAG_DOWN, GP_STEM_UP, GP_STEM_DOWN}).empty());
        EXPECT_TRUE(reports.reports.empty());
    }
}

TEST_F(BeamDrawingTest, SlopesAreBentIntoTheAllowedOnes)
{
    // Two eighths far above the staff (the staff lines do not move the
    // beam), the rise between their stems read from the stem ends. The fit
    // of two heads is dy/dx, times 0.9.
    struct Case {
        int dx, dy, rise;
        const char *why;
    } cases[] = {
        {400, 400, 160, "0.9 clamped to 0.4"},
        {400, -400, -160, "-0.9 clamped to -0.4"},
        {400, 100, 90, "0.225 kept"},
        {150, 10, 20, "a rise of 8 made the smallest rise, 20"},
        {150, 4, 0, "a rise of 3, under a quarter of 20: flat"},
        {400, 30, 40, "0.0675, at least half the smallest slope: 0.1"},
        {800, 40, 0, "0.045, under half the smallest slope: flat"},
        {300, 20, 30, "a rise of 18 made 20, that slope 0.067 made 0.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        fresh();
        draw(group({{1000, 5275}, {1000 + c.dx, 5275 + c.dy}}));
        std::vector<Line> stems = lines({22});
        ASSERT_EQ(stems.size(), 2u);
        EXPECT_NEAR(stems[1].y2 - stems[0].y2, c.rise, 1);
    }
}

TEST_F(BeamDrawingTest, RepeatingPatternsAreBeamedFlat)
{
    struct Case {
        std::vector<int> ys;
        bool flat;
    } cases[] = {
        {{4875, 5025, 4875, 5025}, true},             // a b a b
        {{4875, 4925, 4975, 4875, 4925, 4975}, true}, // a b c a b c
        {{4875, 4975, 4925, 4875}, true},             // ends where it began
        {{4875, 4925, 4975, 5025}, false},            // a scale
    };
    for (const Case &c : cases) {
        fresh();
        std::vector<Head> heads;
        for (size_t i = 0; i < c.ys.size(); ++i)
            heads.push_back({int(1000 + 200 * i), c.ys[i]});
        draw(group(heads));
        std::vector<Line> beam = lines({GP_BEAM});
        ASSERT_EQ(beam.size(), 1u);
        EXPECT_EQ(beam[0].y1 == beam[0].y2, c.flat) << c.ys.size() << " notes from " << c.ys[0];
    }
}

TEST_F(BeamDrawingTest, SixteenthsGetSecondaryBeamsBrokenAtTheBeat)
{
    // Six sixteenths on the line 4950 (xhdy 4925), stems 150 apart from
    // 1058. Flat; 4925 + 220 = 5145, which the shortest stem (4925 + 130 +
    // 50 = 5105 at the second level, 40 lower) allows. Staff fit: the
    // second level at 5105 may move by -14..4 around the top line; the
    // first at 5145 is free. 0 +- 5 is not in -14..4: both ends move by
    // 4 - 5 = -1, to 5144. The second beams lie 40 lower, at 5104, and
    // break where the first four sixteenths fill the quarter beat.
    std::vector<Head> heads;
    for (int i = 0; i < 6; ++i)
        heads.push_back({1000 + 150 * i, 4925, 5});
    draw(group(heads));
    EXPECT_EQ(ge_dump_codes({GP_BEAM, GP_PARTIAL_BEAM}),
              (Dump{
                  "line p17 o0:0 ps0/0 x1008 y5132 x2 1858 y2 5132 w25 clip1058,4852,1810,5412 dash0/0",
                  "line p18 o0:0 ps0/0 x1008 y5092 x2 1858 y2 5092 w25 clip1058,4812,1510,5372 dash0/0",
                  "line p18 o0:4 ps0/0 x1008 y5092 x2 1858 y2 5092 w25 clip1658,4812,1810,5372 dash0/0",
              }));
    // Stems from 4960 to the main beam's line.
    for (const Line &s : lines({22})) {
        EXPECT_EQ(s.y1, 4960);
        EXPECT_EQ(s.y2, 5144);
    }
    // Beams counted at each stem: two inside a run, one at the break.
    Node fourth = piece[0].notes[3];
    EXPECT_EQ(xupleft(cddatptr(fourth)), 2u);
    EXPECT_EQ(xupright(cddatptr(fourth)), 1u);
}

TEST_F(BeamDrawingTest, PartialBeamsPointByPlaceAndBeat)
{
    // A lone sixteenth's beam is p191 = 60 long from its stem: to the right
    // it is clipped from the stem to 60 past it, to the left from 60 before
    // it to the stem's far side.
    struct Case {
        std::vector<int> values;
        int change; // 0 none, 1 xesbeam, 2 xcsbeam on the middle note
        int32_t middle_time; // -1: by the durations before it
        bool right;
        const char *why;
    } cases[] = {
        {{4, 5}, 0, -1, false, "the group's last chord points left"},
        {{5, 4}, 0, -1, true, "the group's first chord points right"},
        {{4, 5, 4}, 1, -1, false, "xesbeam points left"},
        {{4, 5, 4}, 2, -1, true, "xcsbeam points right"},
        {{4, 5, 4}, 0, 16384 + 8192, false, "starting off the beat: left"},
        {{4, 5, 4}, 0, 16384, true, "starting on the beat: right"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        fresh();
        std::vector<Head> heads;
        for (size_t i = 0; i < c.values.size(); ++i)
            heads.push_back({int(1000 + 200 * i), 4925, c.values[i]});
        std::vector<Node> notes = group(heads);
        size_t lone = c.values[0] == 5 ? 0 : 1;
        Node n = notes[lone];
        if (c.change == 1)
            set_xesbeam(n, 1);
        if (c.change == 2)
            set_xcsbeam(n, 1);
        if (c.middle_time >= 0)
            set_xmwholec(next(cddatptr(n)), uint32_t(c.middle_time));
        draw(notes);
        std::vector<Line> hooks = lines({GP_PARTIAL_BEAM});
        ASSERT_EQ(hooks.size(), 1u);
        int x = 1058 + 200 * int(lone);
        EXPECT_EQ(hooks[0].cx1, c.right ? x : x - 60);
        EXPECT_EQ(hooks[0].cx2, c.right ? x + 60 : x + 2);
        // The hook's side of the stem counts two beams, the other side one
        // (or none at the group's ends).
        Node cd = cddatptr(n);
        EXPECT_EQ(c.right ? xupright(cd) : xupleft(cd), 2u);
    }
}

TEST_F(BeamDrawingTest, AMixedGroupOnAPianoStaffStaysBetweenTheStaves)
{
    // A down-stem eighth on the upper staff (xhdy 4875, stem x 1000), then
    // the voice switches to the lower staff: an up-stem eighth there (xhdy
    // 4125, stem x 1258). The beam slopes down by p565 = 120 over 258,
    // -0.465, held at -0.4, through the middle of the two heads, (4875 +
    // 4125)/2 = 4500, at x (1000 + 1 + 1258)/2 = 1129: intercept 4500 +
    // 451 = 4951. The ends, 4550 and 4447, lie clear of both staves'
    // lines; the fit turns the line through them: slope -103/258,
    // intercept 4550 + 399.2 -> 4949. Both ends stay between 4100 (the
    // lower staff's top line) and 4900 (the upper staff's bottom line).
    last_pstaff = 1;
    VoiceBuilder &v = piece.voice("Piano", 0, 0);
    v.note(4).print(1, 0, 1).note(4).layout();
    StaffChain(0, 0).chord({v.notes[0]}, STEM_DOWN);
    StaffChain(1, 0).chord({v.notes[1]}, STEM_UP).end_beam();
    at(v.notes[0], 1000, 4875, 0);
    at(v.notes[1], 1200, 4125, 16384);
    draw(v.notes, 1);
    EXPECT_EQ(ge_dump_codes({GP_BEAM, 21, 22}),
              (Dump{
                  "line p17 o0:0 ps0/1 x950 y4557 x2 1308 y2 4414 w25 clip1000,4837,1260,4134 dash0/0",
                  "line p21 o0:0 ps0/0 x1000 y4890 x2 1000 y2 4549 w2 clip720,5170,1280,4269 dash0/0",
                  "line p22 o0:1 ps1/1 x1258 y4160 x2 1258 y2 4446 w2 clip978,3880,1538,4726 dash0/0",
              }));
    // Each head on its own staff.
    Dump heads = ge_dump_codes({GP_NOTE_HEAD});
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_NE(heads[0].find(" ps0 "), std::string::npos);
    EXPECT_NE(heads[1].find(" ps1 "), std::string::npos);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(BeamDrawingTest, ACrossStaffNoteIsDrawnOnTheStaffAboveWhenThereIsOne)
{
    // The second of two up-stem eighths of the lower staff is drawn on the
    // staff above, which then carries the beam. On a system's first staff
    // there is no staff above: the note, its stem and the beam stay on
    // their own staff instead of reading the staff record at -1.
    struct Case {
        int16_t staff;
        const char *head, *beam;
    } cases[] = {
        {1, " ps0 ", " ps0/0 "},
        {0, " ps0 ", " ps0/0 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.staff);
        fresh();
        last_pstaff = c.staff;
        int y = 5000 - 1000 * c.staff;
        VoiceBuilder &v = piece.voice("A", c.staff, 0);
        v.note(4).note(4).layout();
        StaffChain(c.staff, 0).chord({v.notes[0]}, STEM_UP).chord({v.notes[1]}, STEM_UP).end_beam();
        at(v.notes[0], 1000, y - 125, 0);
        at(v.notes[1], 1200, y - 75, 8192);
        set_xother_staff(ntdata_of(v.notes[1]), 1);
        draw(v.notes, c.staff);
        Dump heads = ge_dump_codes({GP_NOTE_HEAD});
        ASSERT_EQ(heads.size(), 2u);
        EXPECT_NE(heads[1].find(c.head), std::string::npos) << heads[1];
        Dump beam = ge_dump_codes({GP_BEAM});
        ASSERT_EQ(beam.size(), 1u);
        EXPECT_NE(beam[0].find(c.beam), std::string::npos) << beam[0];
        for (const std::string &l : ge_dump())
            EXPECT_EQ(l.find("ps-1"), std::string::npos) << l;
    }
}

TEST_F(BeamDrawingTest, BeamsOverASystemBreakAreFlatAndReachPastTheEdge)
{
    // Rising heads, as in the first dump. Past the system's end the beam
    // runs p388 = 120 beyond the line's end and clip; onto the next system
    // it starts p389 = 120 before. Either way it is flat. A group of one
    // chord whose beam runs over is beamed too.
    struct Case {
        bool over, open, one_chord;
        int x1, x2, cx1, cx2;
    } cases[] = {
        {true, false, false, 1008, 1508 + 120, 1058, 1460 + 120},
        {false, true, false, 1008 - 120, 1508, 1058 - 120, 1460},
        {true, false, true, 1008, 1108 + 120, 1058, 1060 + 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "over " << c.over << " one chord " << c.one_chord);
        fresh();
        std::vector<Head> heads = {{1000, 4875}, {1200, 4925}, {1400, 4975}};
        if (c.one_chord)
            heads.resize(1);
        std::vector<Node> notes = group(heads);
        if (c.over)
            set_xcbeam(notes.back(), 1);
        Node endsyst = NIL;
        if (c.open) {
            endsyst = piece[0].head();
            voice_data[0].sys_start = endsyst;
            set_xsys_beamup(endsyst, 1);
        }
        draw(notes);
        std::vector<Line> beam = lines({GP_BEAM});
        ASSERT_EQ(beam.size(), 1u);
        EXPECT_EQ(beam[0].y1, beam[0].y2);
        EXPECT_EQ(beam[0].x1, c.x1);
        EXPECT_EQ(beam[0].x2, c.x2);
        EXPECT_EQ(beam[0].cx1, c.cx1);
        EXPECT_EQ(beam[0].cx2, c.cx2);
        EXPECT_TRUE(ge_dump_codes({GP_FLAG_UP}).empty());
        EXPECT_TRUE(reports.reports.empty());
    }
}

TEST_F(BeamDrawingTest, ALoneChordWithoutABreakKeepsItsFlag)
{
    std::vector<Node> notes = group({{1000, 4925}});
    draw(notes);
    EXPECT_TRUE(lines({GP_BEAM}).empty());
    EXPECT_EQ(ge_dump_codes({GP_FLAG_UP}).size(), 1u);
}

TEST_F(BeamDrawingTest, TwoNoteTremolosOfHalvesAndQuarters)
{
    // Eighths as 2 in the time of 16 show as halves, in the time of 8 as
    // quarters; their strokes stay p411 = 0 from a half's stem and p410 =
    // 50 from a quarter's. In the time of 32 they show as wholes: no stems,
    // and the strokes stay p412 = 50 outside the heads: 50 right of the
    // first "stem", and 50 left of the last head's left edge, which is the
    // widest whole head (80) left of its "stem".
    struct Case {
        int intimeof, clip1, clip2, stems;
    } cases[] = {{16, 0, 0, 2}, {8, 50, 50, 2}, {32, 50, 130, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.intimeof);
        fresh();
        std::vector<Node> notes = group({{1000, 4875}, {1400, 4925}});
        for (Node n : notes) {
            set_xtrembeam(n, 1);
            set_xtupl(n, 2);
            set_xintimeof(n, uint32_t(c.intimeof));
        }
        draw(notes);
        std::vector<Line> beam = lines({GP_BEAM});
        ASSERT_EQ(beam.size(), 1u);
        EXPECT_EQ(beam[0].cx1, 1058 + c.clip1);
        EXPECT_EQ(beam[0].cx2, 1458 - c.clip2 + 2);
        EXPECT_EQ(lines({22}).size(), size_t(c.stems));
    }
    // No other value has a clip: reported, and the strokes reach the stem.
    EXPECT_EQ(trem_beam_clip_compute(group({{1000, 4875}})[0], 0, 0, 1), 0);
    EXPECT_TRUE(reports.contains("Confusion in trem_beam_clip_compute!"));
}

TEST_F(BeamDrawingTest, ChordsSqueezedOntoOneXGetAFlatBeamWithoutAReport)
{
    // An overfull system can leave a group's chords at one x: the clip ends
    // meet, and the line through them is flat rather than a division by 0.
    draw(group({{1000, 4875}, {1000, 4975}}));
    std::vector<Line> beam = lines({GP_BEAM});
    ASSERT_EQ(beam.size(), 1u);
    EXPECT_EQ(beam[0].y1, beam[0].y2);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(BeamDrawingTest, AGraceGroupHasOneSlashOnItsFirstStem)
{
    // The slash of a beamed group is measured from where the first stem
    // meets the beam: (x + p658, y + p659) to (x + p660, y + p661), the y
    // offsets turned over for down stems. The beamed parameters are set
    // apart from the unbeamed slash's p654..p657, some of which share their
    // defaults: beamed -31, -61, 73, 21; unbeamed -23, -71, 57, -43.
    const std::pair<int, int16_t> params[] = {
        {PARAM_GRACE_BEAM_SLASH_X, -31},       {PARAM_GRACE_BEAM_SLASH_Y, -61},
        {PARAM_GRACE_BEAM_SLASH_ENDING_X, 73}, {PARAM_GRACE_BEAM_SLASH_ENDING_Y, 21},
        {PARAM_GRACE_NOTE_SLASH_X, -23},       {PARAM_GRACE_NOTE_SLASH_Y, -71},
        {PARAM_GRACE_NOTE_SLASH_ENDING_X, 57}, {PARAM_GRACE_NOTE_SLASH_ENDING_Y, -43},
    };
    for (int dir : {STEM_UP, STEM_DOWN}) {
        SCOPED_TRACE(dir);
        fresh();
        for (const auto &[param, value] : params)
            param_array[param].normal.i = value;
        std::vector<Node> notes = group({{1000, 4875}, {1150, 4925}, {1300, 4975}}, dir);
        for (Node n : notes)
            set_xgrace(n, 1);
        draw(notes);
        std::vector<Line> slash = lines({GP_GRACE_SLASH});
        ASSERT_EQ(slash.size(), 1u);
        std::vector<Line> stems = lines({21, 22});
        ASSERT_EQ(stems.size(), 3u);
        const int x = stems[0].x1, y = stems[0].y2, g = dir == STEM_UP ? 1 : -1;
        EXPECT_EQ((std::vector<int>{slash[0].x1, slash[0].y1, slash[0].x2, slash[0].y2}),
                  (std::vector<int>{x - 31, y - 61 * g, x + 73, y + 21 * g}));
    }
    param_table_init(ParamTableInputs{});
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(BeamDrawingTest, ARestUnderABeamGetsNoStemAndKeepsItsDistance)
{
    // An eighth rest between two eighths on the bottom line, its y high in
    // the staff: the beam clears its top by p358 = 40.
    std::vector<Node> notes = group({{1000, 4875}, {1200, 5050}, {1400, 4875}});
    set_xrest(notes[1], 1);
    draw(notes);
    EXPECT_EQ(ge_dump_codes({GP_REST}).size(), 1u);
    EXPECT_EQ(lines({22}).size(), 2u);
    std::vector<Line> beam = lines({GP_BEAM});
    ASSERT_EQ(beam.size(), 1u);
    EXPECT_EQ(beam[0].y1, beam[0].y2);
    int top = 5050 + rest_ascend_size(notes[1], false) + 40;
    EXPECT_GE(beam[0].y1 + 12, top);
}

TEST_F(BeamDrawingTest, ANoteBesideAChangeOfValueKeepsTheShorterLevelClear)
{
    // Three chords 200 apart, the outer two level with each other (a flat
    // beam: the fit of a b a has no slope), the middle one far out on the
    // beam's side, so that it alone pushes the beam; its neighbour before
    // it has the other value. At a chord the beam of the level of the
    // longer of the two values (that chord's and the one before it) keeps
    // its distance: here the main beam, not the sixteenths' beam 40 nearer.
    //
    // Stems up, heads at xhdy 5275, 5475, 5275 (far above the staff, where
    // the lines move nothing): average 16025 / 3 -> 5341, the line 50 +
    // 170 above it at 5561. The middle head needs the beam 130 + 50 above
    // it, at 5655; the beam is pushed there. The outer heads need 5455,
    // the last one's sixteenths' beam 40 nearer, 5495: both cleared.
    // Stems down at 4725, 4525, 4725: average 13975 / 3 -> 4658, the line
    // 170 under it at 4488; the middle head needs 4525 - 130 = 4395, the
    // outer ones 4595 (4555 for a sixteenths' beam). The main beam is drawn
    // 12 to the far side of its line (half its width), level.
    struct Case {
        const char *what;
        std::vector<Head> heads;
        int dir, line;
    } cases[] = {
        {"eighth, sixteenth, sixteenth", {{1000, 5275, 4}, {1200, 5475, 5}, {1400, 5275, 5}}, STEM_UP, 5655},
        {"sixteenth, eighth, sixteenth", {{1000, 5275, 5}, {1200, 5475, 4}, {1400, 5275, 5}}, STEM_UP, 5655},
        {"stems down: eighth, sixteenth, sixteenth", {{1000, 4725, 4}, {1200, 4525, 5}, {1400, 4725, 5}}, STEM_DOWN,
         4395},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        draw(group(c.heads, c.dir));
        std::vector<Line> beam = lines({GP_BEAM});
        ASSERT_EQ(beam.size(), 1u);
        EXPECT_EQ(beam[0].y1, c.line - 12);
        EXPECT_EQ(beam[0].y2, c.line - 12);
        EXPECT_TRUE(reports.reports.empty());
    }
}

} // namespace

TEST_F(BeamDrawingTest, AnEndMarkBelowTheTopOfAGraceChordDoesNotSplitTheGroup)
{
    // Two grace notes sharing a stem with an end mark on the lower one (as
    // two grace voices sounding together can leave it), then one more grace
    // note: the group runs through the whole chord to its last note.
    VoiceBuilder &v = piece.voice("A", 0, 0);
    v.note(4).grace().chord(4, 2).grace().note(4).grace();
    v.layout();
    StaffChain(0, 0).chord({v.notes[0], v.notes[1]}, STEM_UP).chord({v.notes[2]}, STEM_UP).end_beam();
    set_xendbeam(ntdata_of(v.notes[0]), 1);
    at(v.notes[0], 1000, 4975, 0);
    at(v.notes[1], 1000, 4925, 0);
    at(v.notes[2], 1200, 4925, 0);
    draw({v.notes[0], v.notes[2]});
    EXPECT_EQ(lines({GP_BEAM}).size(), 1u);
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.message;
}

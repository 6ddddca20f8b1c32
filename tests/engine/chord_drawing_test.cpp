// Chord drawing on chords whose positions the tests set as spacing would:
// golden element dumps, each derived by hand from the parameter defaults.
//
// The staff: middle line y 5000, 50 between lines, so the lines stand at
// 4900..5100. A head's y is the bottom of the head: a head on the line at
// y L has xhdy L - 25. Defaults used throughout: stem width p197 = 2, stem
// length p198 = 170, head height p141 = 50, quarter head width p174 = 60,
// down-stem top offset p142 = 15, up-stem bottom offset p158 = 35.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/chord_drawing.h"
#include "engine/chord_extents.h"
#include "engine/ge_fixture.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"
#include "support/internal_reports.h"

namespace {

using Dump = std::vector<std::string>;

class ChordDrawingTest : public GeListFixture {
protected:
    void SetUp() override
    {
        GeListFixture::SetUp();
        // Font codes in the dump are read back from the platform faces.
        look_up_platform_fonts();
        fresh();
    }

    // An empty element list, staff and piece, for the next case of a table.
    void fresh()
    {
        GEinit(0);
        clear_layout_records();
        piece = PieceBuilder();
        SDATA &sd = staff_data[0];
        sd.ymid = 5000;
        sd.yspace = 50;
        sd.nlines = 5;
        first_pstaff = last_pstaff = 0;
        begin_drawing_reports();
    }

    // A chained note's head where spacing and placement would put it.
    static Node at(Node n, int x, int y, int stemxoff = 0)
    {
        Node d = ntdata_of(n);
        set_xhdx(d, int16_t(x));
        set_xhdy(d, int16_t(y));
        set_xstemxoff(d, int8_t(stemxoff));
        set_xaccx(d, 0);
        if (Node cd = cddatptr(n))
            reset_chord_extents(cd);
        return n;
    }

    // One note alone in its staff chord on chain `layer`, stem up (2) or
    // down (1); an up stem stands at the head's right (x + 58).
    Node single(int lgval, int y, int dir, int layer = 0)
    {
        VoiceBuilder &v = piece.voice("A", 0, layer);
        v.note(lgval);
        StaffChain(0, layer).chord({v.notes[0]}, dir);
        return at(v.notes[0], 1000, y, dir == 2 ? 58 : 0);
    }

    PieceBuilder piece;
};

// Lines of the dump with one purpose code.
Dump of(int code) { return ge_dump_codes({code}); }

// The y of every line element with the purpose code.
std::vector<int> line_ys(int code)
{
    std::vector<int> ys;
    for (const std::string &l : of(code)) {
        int y = 0;
        std::sscanf(l.c_str(), "line p%*d o%*s ps%*d/%*d x%*d y%d", &y);
        ys.push_back(y);
    }
    return ys;
}

TEST_F(ChordDrawingTest, StemsReachTheMiddleLineOnlyOnLayerZeroAndNotForGraceNotes)
{
    // Up: a head on the third ledger line below (xhdy 4725); the stem runs
    // from 4725 + 35 to 4725 + 170 + 50 = 4945, or on to the middle line.
    // Down: a head on the second ledger line above (xhdy 5275); the stem
    // runs from 5275 - 170 = 5105, or from the middle line, up to 5275 + 15.
    // A grace note reads the cue sizes: length 110, head height 30, offsets
    // 30 (up) and 20 (down): up from 4755 to 4725 + 140, down from
    // 5275 - 110 to 5295.
    struct Case {
        int dir, layer, grace;
        const char *stem;
        int extent; // the stem side's hiy (up) or loy (down)
    } cases[] = {
        {2, 0, 0, "line p20 o0:0 ps0/0 x1058 y4760 x2 1058 y2 5000 w2 clip778,4480,1338,5280 dash0/0", 5000},
        {2, 1, 0, "line p20 o0:0 ps0/0 x1058 y4760 x2 1058 y2 4945 w2 clip778,4480,1338,5225 dash0/0", 4945},
        {2, 0, 1, "line p20 o0:0 ps0/0 x1058 y4755 x2 1058 y2 4865 w2 clip778,4475,1338,5145 dash0/0", 4865},
        {1, 0, 0, "line p19 o0:0 ps0/0 x1000 y5000 x2 1000 y2 5290 w2 clip720,4720,1280,5570 dash0/0", 5000},
        {1, 1, 0, "line p19 o0:0 ps0/0 x1000 y5105 x2 1000 y2 5290 w2 clip720,4825,1280,5570 dash0/0", 5105},
        {1, 0, 1, "line p19 o0:0 ps0/0 x1000 y5165 x2 1000 y2 5295 w2 clip720,4885,1280,5575 dash0/0", 5165},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << c.dir << " layer " << c.layer << " grace " << c.grace);
        fresh();
        Node n = single(3, c.dir == 2 ? 4725 : 5275, c.dir, c.layer);
        set_xgrace(n, uint32_t(c.grace));
        set_xnoslash(n, 1);
        printcd(n, n, 0, c.layer);
        EXPECT_EQ(ge_dump_codes({19, 20}), Dump{c.stem});
        // One head per note, and the stem side's extent covers head and stem.
        EXPECT_EQ(of(GP_NOTE_HEAD).size(), 1u);
        Node cd = cddatptr(n);
        EXPECT_EQ(c.dir == 2 ? get_hiy(cd, 2) : get_loy(cd, 1), c.extent);
    }
}

TEST_F(ChordDrawingTest, AQuarterOnLedgerLinesDrawsHeadLedgersAndStemInOrder)
{
    // Head character p73 (closed head, VOSK code 141); ledger lines from
    // 1000 - p177 (20) to 1000 + 60 + p178 (20), width p276 = 2, at 4850,
    // 4800 and 4750, which lie above the head's y 4725.
    Node n = single(3, 4725, 2);
    printcd(n, n, 0, 0);
    EXPECT_EQ(ge_dump(), (Dump{
                             "char p45 o0:0 ps0 x1000 y4725 f-1 c141 s12",
                             "line p24 o0:0 ps0/0 x980 y4850 x2 1080 y2 4850 w2 clip700,4570,1360,5130 dash0/0",
                             "line p24 o0:0 ps0/0 x980 y4800 x2 1080 y2 4800 w2 clip700,4520,1360,5080 dash0/0",
                             "line p24 o0:0 ps0/0 x980 y4750 x2 1080 y2 4750 w2 clip700,4470,1360,5030 dash0/0",
                             "line p20 o0:0 ps0/0 x1058 y4760 x2 1058 y2 5000 w2 clip778,4480,1338,5280 dash0/0",
                         }));
}

TEST_F(ChordDrawingTest, LedgerLinesAboveAndBelowTheStaff)
{
    // Below the middle line: from 4850 down while above the head's y; above
    // it: from 5150 up while below the head's y + 50.
    struct Case {
        int y;
        std::vector<int> lines;
    } cases[] = {
        {4850, {}},                     // in the space below the staff
        {4825, {4850}},                 // on the first ledger line below
        {4725, {4850, 4800, 4750}},     // on the third
        {5100, {}},                     // in the space above the staff
        {5125, {5150}},                 // on the first ledger line above
        {5275, {5150, 5200, 5250, 5300}}, // on the fourth
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        fresh();
        Node n = single(1, c.y, 2);
        ledgerln(n, 0);
        EXPECT_EQ(line_ys(GP_LEDGER_FIRST), c.lines);
    }
}

TEST_F(ChordDrawingTest, LedgerLinesTakeTheirOwnLengthsAndWidthNotTheStems)
{
    // Set apart from each other and from the stem's width: left 31, right
    // 17, width 7, stem 5. A quarter on the first ledger line below (xhdy
    // 4825), stem up at 1058 from 4825 + 35 to 4825 + 170 + 50.
    param_array[PARAM_LEDGER_LINE_LENGTH_LEFT].normal.i = 31;
    param_array[PARAM_LEDGER_LINE_LENGTH_RIGHT].normal.i = 17;
    param_array[PARAM_LEDGER_LINE_WIDTH].normal.i = 7;
    param_array[PARAM_STEM_LINE_WIDTH].normal.i = 5;
    Node n = single(3, 4825, 2);
    printcd(n, n, 0, 0);
    EXPECT_EQ(of(GP_LEDGER_FIRST),
              Dump{"line p24 o0:0 ps0/0 x969 y4850 x2 1077 y2 4850 w7 clip689,4570,1357,5130 dash0/0"});
    EXPECT_EQ(of(GP_STEM_UP),
              Dump{"line p20 o0:0 ps0/0 x1058 y4860 x2 1058 y2 5045 w5 clip778,4580,1338,5325 dash0/0"});
    param_table_init(ParamTableInputs{});
}

TEST_F(ChordDrawingTest, FlagsOfEighthTo128thUpAndDown)
{
    // Up: xhdy 4925, stem top 4925 + 220 = 5145, flag at the stem x 1058
    // and 5145 - p139 (150). Down: xhdy 5075, stem bottom 5075 - 170 = 4905,
    // flag at x 1000 and 4905. Characters: p61..65 up, p66..70 down.
    const int up_chars[] = {140, 167, 182, 196, 169};
    const int down_chars[] = {250, 198, 251, 194, 201};
    for (int lg = 3; lg <= 8; ++lg)
        for (int dir : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "lgval " << lg << " dir " << dir);
            fresh();
            Node n = single(lg, dir == 2 ? 4925 : 5075, dir);
            printcd(n, n, 0, 0);
            Dump want;
            char line[80];
            if (lg > 3) { // a quarter has no flag
                if (dir == 2)
                    std::snprintf(line, sizeof line, "char p49 o0:0 ps0 x1058 y4995 f-1 c%d s12", up_chars[lg - 4]);
                else
                    std::snprintf(line, sizeof line, "char p50 o0:0 ps0 x1000 y4905 f-1 c%d s12", down_chars[lg - 4]);
                want.push_back(line);
            }
            EXPECT_EQ(ge_dump_codes({GP_FLAG_UP, GP_FLAG_DOWN}), want);
        }
}

TEST_F(ChordDrawingTest, ASplitChordsStemsReachPastTheOtherPartForFlaggedNotes)
{
    // Chain: a stem-down note (xhdy 5075) then a stem-up note (xhdy 5025)
    // of the same staff chord. The down part's stem would end at
    // 5075 - 170 = 4905; for an eighth it reaches 5025 - 170 = 4855.
    for (int lg : {3, 4}) {
        SCOPED_TRACE(lg);
        fresh();
        VoiceBuilder &v = piece.voice("A");
        v.note(lg).note(lg);
        Node a = v.notes[0], b = v.notes[1];
        StaffChain chain(0, 0);
        chain.chord({a, b}, 1);
        set_xstmdir(ntdata_of(b), 2);
        at(a, 1000, 5075);
        at(b, 1000, 5025, 58);
        printcd(a, a, 0, 0);
        EXPECT_EQ(line_ys(GP_STEM_DOWN), std::vector<int>{lg == 4 ? 4855 : 4905});
        // The up part mirrors it: its stem would end at 5025 + 220 = 5245;
        // for an eighth it reaches above the down part's head, 5075 + 220.
        printcd(b, b, 0, 0);
        const Dump up = of(GP_STEM_UP);
        ASSERT_EQ(up.size(), 1u);
        EXPECT_NE(up[0].find(lg == 4 ? " y2 5295 " : " y2 5245 "), std::string::npos) << up[0];
    }
}

TEST_F(ChordDrawingTest, DotsOnLinesAndSpaces)
{
    // Stem up: dot x = 1000 + 60 + p184 (30). y: a head in a space (xhdy
    // 4900) keeps its y; a head on a line (xhdy 4925) goes up to the line
    // 4950, where the dot character's own offset (+10) lifts it into the
    // space. p20 (code 111) one dot, p21 (code 112) two.
    struct Case {
        int y, dots;
        const char *dot;
    } cases[] = {
        {4900, 1, "char p47 o0:0 ps0 x1090 y4910 f-1 c111 s12"},
        {4925, 1, "char p47 o0:0 ps0 x1090 y4960 f-1 c111 s12"},
        {4900, 2, "char p47 o0:0 ps0 x1090 y4910 f-1 c112 s12"},
        {4925, 2, "char p47 o0:0 ps0 x1090 y4960 f-1 c112 s12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << " " << c.dots);
        fresh();
        Node n = single(3, c.y, 2);
        set_xdots(n, uint32_t(c.dots));
        printcd(n, n, 0, 0);
        EXPECT_EQ(of(GP_DOT), Dump{c.dot});
    }
}

TEST_F(ChordDrawingTest, AStemDownDotOnALineMovesASpaceLowerUnlessAStemUpNoteCarriesIt)
{
    // A stem-down note on the line 4950 (xhdy 4925) of a chord with heads
    // on both sides of a stem: its dot goes to 4950 - 50, plus the offset.
    // A stem-up note of the same step and x in the chord carries the dot.
    for (bool partner : {false, true}) {
        SCOPED_TRACE(partner);
        fresh();
        VoiceBuilder &v = piece.voice("A");
        v.note(3, 38).dots(1).note(3, partner ? 38 : 40);
        Node a = v.notes[0], b = v.notes[1];
        StaffChain(0, 0).chord({a, b}, 1);
        set_xstmdir(ntdata_of(b), 2);
        at(a, 1000, 4925);
        at(b, partner ? 1000 : 1060, partner ? 4925 : 4975, 58);
        set_xoppos(cddatptr(a), 1);
        drawdots(a, 0);
        EXPECT_EQ(of(GP_DOT), partner ? Dump{} : Dump{"char p47 o0:0 ps0 x1090 y4910 f-1 c111 s12"});
    }
}

TEST_F(ChordDrawingTest, ACrossStaffHeadStandsOnTheStaffItsStemPointsTo)
{
    // Staves 0 and 1 form the system. A stem-up note of staff 1 drawn on
    // the other staff goes to staff 0; one of staff 0 has no staff above
    // and stays.
    for (int s : {1, 0}) {
        SCOPED_TRACE(s);
        fresh();
        staff_data[1] = staff_data[0];
        staff_data[1].ymid = 4400;
        last_pstaff = 1;
        VoiceBuilder &v = piece.voice("A", s);
        v.note(1);
        StaffChain(s, 0).chord({v.notes[0]}, 2);
        Node n = at(v.notes[0], 1000, 4925);
        set_xother_staff(ntdata_of(n), 1);
        printcd(n, n, int16_t(s), 0);
        Dump head = of(GP_NOTE_HEAD);
        ASSERT_EQ(head.size(), 1u);
        EXPECT_EQ(head[0].rfind("char p45 o0:0 ps0 ", 0), 0u) << head[0];
    }
}

TEST_F(ChordDrawingTest, AccidentalsAndASpecialAccidentalRun)
{
    // A sharp (p28, code 102, y offset -20) xaccx 12 x 5 = 60 left of the
    // head; a SPACC of a flat and a sharp draws both from there, the sharp
    // after the flat's width p255 = 42. An unplaced accidental (xaccx 255)
    // and a SPACC count of 0 draw nothing. A SPACC dresses only the note
    // right after it: the last note, after one that had a SPACC, draws its
    // own sharp.
    VoiceBuilder &v = piece.voice("A");
    v.note(3)
        .node(SPACC)
        .with([](Node s) {
            set_xnumspacc(s, 2);
            set_xspacc(s, 0, 2);
            set_xspacc(s, 1, 4);
        })
        .note(3)
        .note(3)
        .node(SPACC)
        .note(3)
        .note(3);
    StaffChain chain(0, 0);
    for (Node n : v.notes)
        chain.chord({n}, 2);
    for (size_t i = 0; i < v.notes.size(); ++i) {
        Node n = at(v.notes[i], 1000 + 200 * int(i), 4925, 58);
        set_xacc(n, 4);
        set_xaccplot(n, 1);
        set_xaccx(ntdata_of(n), 12);
    }
    set_xaccx(ntdata_of(v.notes[2]), 255);
    for (Node n : v.notes)
        drawacc(n, 0);
    EXPECT_EQ(of(GP_ACCIDENTAL), (Dump{
                                     "char p48 o0:0 ps0 x940 y4905 f-1 c102 s12",
                                     "char p48 o0:1 ps0 x1140 y4905 f-1 c115 s12",
                                     "char p48 o0:1 ps0 x1182 y4905 f-1 c102 s12",
                                     "char p48 o0:4 ps0 x1740 y4905 f-1 c102 s12",
                                 }));
    EXPECT_TRUE(reports.contains("drawacc finds xnumspacc"));
}

TEST_F(ChordDrawingTest, AnUndefinedAccidentalIsReportedOncePerFormat)
{
    VoiceBuilder &v = piece.voice("A");
    v.note(3).note(3);
    StaffChain chain(0, 0);
    for (Node n : v.notes) {
        chain.chord({n}, 2);
        at(n, 1000, 4925, 58);
        set_xacc(n, 6);
        set_xaccplot(n, 1);
        drawacc(n, 0);
        drawacc(n, 0);
    }
    EXPECT_TRUE(of(GP_ACCIDENTAL).empty());
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 2);
    EXPECT_EQ(reports.reports[0].message, "No character for accidental number 6; accidental omitted.");
    begin_drawing_reports();
    drawacc(v.notes[0], 0);
    EXPECT_EQ(reports.reports.size(), 2u);
}

TEST_F(ChordDrawingTest, RestsOfEveryDurationAndAHiddenRest)
{
    // Rest characters p372 and p51..58, each with the y offset -90, at the
    // rest's place; a hidden rest draws nothing but still widens its
    // chord's extent (a quarter rest: 80 below, 80 above, p233 / p241).
    const int chars[] = {226, 81, 87, 69, 82, 84, 89, 85, 73};
    for (int lg = 0; lg <= 8; ++lg) {
        SCOPED_TRACE(lg);
        fresh();
        VoiceBuilder &v = piece.voice("A");
        v.rest(lg);
        StaffChain(0, 0).chord({v.notes[0]}, 2);
        Node r = at(v.notes[0], 1000, 5000);
        printcd(r, r, 0, 0);
        char want[64];
        std::snprintf(want, sizeof want, "char p46 o0:0 ps0 x1000 y4910 f-1 c%d s12", chars[lg]);
        EXPECT_EQ(of(GP_REST), Dump{want});
    }
    fresh();
    VoiceBuilder &v = piece.voice("A");
    v.rest(3);
    StaffChain(0, 0).chord({v.notes[0]}, 2);
    Node r = at(v.notes[0], 1000, 5000);
    set_xhider(r, 1);
    printcd(r, r, 0, 0);
    EXPECT_TRUE(ge_dump().empty());
    EXPECT_EQ(get_loy(cddatptr(r), 2), 5000 - 80);
    EXPECT_EQ(get_hiy(cddatptr(r), 2), 5000 + 80);
}

TEST_F(ChordDrawingTest, RestValuesNoRuleDefinesAreReportedOncePerFormat)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    // A rest of mode 3 is drawn by its duration (a quarter: p53, code 69);
    // duration code 9 has no character and draws nothing.
    VoiceBuilder &v = piece.voice("A");
    v.rest(3).rest(3);
    StaffChain chain(0, 0);
    for (Node r : v.notes) {
        chain.chord({r}, 2);
        at(r, 1000, 5000);
    }
    set_xrestchar(ntdata_of(v.notes[0]), 3);
    set_xlgval(v.notes[1], 9);
    for (int twice = 0; twice < 2; ++twice)
        for (Node r : v.notes)
            drawrest(r, 0);
    EXPECT_EQ(of(GP_REST), (Dump{
                               "char p46 o0:0 ps0 x1000 y4910 f-1 c69 s12",
                               "char p46 o0:0 ps0 x1000 y4910 f-1 c69 s12",
                           }));
    EXPECT_EQ(reports.reports.size(), 1u);
}

TEST_F(ChordDrawingTest, TremoloOnAWholeNoteAndOnAQuarter)
{
    // Whole, stem side up, two strokes (p103, code 107): x 1000 + 75 / 2,
    // y 4925 + 50 + p212 (100) + p418 (20) = 5095; the mark stands p213
    // (20) left of x and, the stem being up, p212 lower: (1017, 4995).
    // Quarter, one stroke (p102, code 106): the stem top 5145 (p263 adds
    // 0), the mark p332 (30) below it: (1058 - 20, 5115 - 100).
    Node w = single(1, 4925, 2);
    set_xtremolo(w, 2);
    printcd(w, w, 0, 0);
    EXPECT_EQ(of(GP_TREMOLO), Dump{"char p51 o0:0 ps0 x1017 y4995 f-1 c107 s12"});
    EXPECT_TRUE(ge_dump_codes({GP_STEM_UP, GP_STEM_DOWN}).empty());
    EXPECT_EQ(get_hiy(cddatptr(w), 2), 5095);

    fresh();
    Node q = single(3, 4925, 2);
    set_xtremolo(q, 1);
    printcd(q, q, 0, 0);
    EXPECT_EQ(of(GP_TREMOLO), Dump{"char p51 o0:0 ps0 x1038 y5015 f-1 c106 s12"});
}

TEST_F(ChordDrawingTest, AGraceNoteSlashCrossesItsStem)
{
    // Grace eighth at xhdy 4925 (cue sizes, no middle-line rule). Up: stem
    // at 1058, top 4925 + 110 + 30 = 5065. Down: stem at 1000, bottom
    // 4925 - 110 = 4815. The slash runs from (x + p654, y + p655) to
    // (x + p656, y + p657), its y offsets turned over below a down stem,
    // width p662. The parameters are set apart from their defaults and from
    // the beamed slash's p658..p661, which share some of those defaults:
    // -23, -71, 57, -43, width 3. Up: (1035, 4994) to (1115, 5022). Down:
    // (977, 4886) to (1057, 4858). The clip reaches 280 beyond each end,
    // away from the other.
    // xnoslash draws none.
    const struct {
        int dir;
        bool slash;
        Dump want;
    } cases[] = {
        {2, true, {"line p75 o0:0 ps0/0 x1035 y4994 x2 1115 y2 5022 w3 clip755,4714,1395,5302 dash0/0"}},
        {1, true, {"line p75 o0:0 ps0/0 x977 y4886 x2 1057 y2 4858 w3 clip697,5166,1337,4578 dash0/0"}},
        {2, false, {}},
        {1, false, {}},
    };
    const std::pair<int, int16_t> params[] = {
        {PARAM_GRACE_NOTE_SLASH_X, -23},       {PARAM_GRACE_NOTE_SLASH_Y, -71},
        {PARAM_GRACE_NOTE_SLASH_ENDING_X, 57}, {PARAM_GRACE_NOTE_SLASH_ENDING_Y, -43},
        {PARAM_GRACE_NOTE_SLASH_LINE, 3},      {PARAM_GRACE_BEAM_SLASH_X, -31},
        {PARAM_GRACE_BEAM_SLASH_Y, -61},       {PARAM_GRACE_BEAM_SLASH_ENDING_X, 73},
        {PARAM_GRACE_BEAM_SLASH_ENDING_Y, 21},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << c.dir << " slash " << c.slash);
        fresh();
        for (const auto &[param, value] : params)
            param_array[param].normal.i = value;
        Node g = single(4, 4925, c.dir);
        set_xgrace(g, 1);
        set_xnoslash(g, !c.slash);
        printcd(g, g, 0, 0);
        EXPECT_EQ(of(GP_GRACE_SLASH), c.want);
    }
    param_table_init(ParamTableInputs{});
}

TEST_F(ChordDrawingTest, ParenthesesAroundAHead)
{
    // Left p616 at 1000 - p624 (40), right p617 at 1000 + 60; both with
    // their character offsets (+10, -10), in font -5.
    Node n = single(3, 4925, 2);
    set_xparen(n, 3);
    drawparens(n, 0);
    EXPECT_EQ(of(GP_HEAD_PARENS), (Dump{
                                      "char p72 o0:0 ps0 x970 y4915 f-5 c40 s12",
                                      "char p72 o0:0 ps0 x1070 y4915 f-5 c41 s12",
                                  }));
}

TEST_F(ChordDrawingTest, GuitarTablatureNumberWithItsEraserLine)
{
    // G (MIDI 67) on string 1 (open 64, p543): fret 3. A stem-up number of
    // one digit moves p559 (18) right, and its font p550 another 11: left
    // 1029. The eraser runs p589 (10) past both ends at 4900 + 25 - 10.
    staff_data[0].stype = 1;
    Node n = single(3, 4900, 2);
    set_xpitch(n, 67 * 256);
    set_xtabtyp(ntdata_of(n), 1);
    set_xtabstr(ntdata_of(n), 1);
    printcd(n, n, 0, 0);
    Dump text = of(GP_FRET_NUMBER);
    EXPECT_EQ(text, Dump{"text p7 o0:0 ps0 x1029 y4911 f-4 s5 \"3\""});
    Dump eraser = of(GP_TAB_WHITEOUT);
    ASSERT_EQ(eraser.size(), 1u);
    EXPECT_EQ(eraser[0].rfind("line p69 o0:0 ps0/0 x1019 y4915 ", 0), 0u) << eraser[0];
    EXPECT_NE(eraser[0].find(" w20 "), std::string::npos);
    EXPECT_NE(eraser[0].find(" bic"), std::string::npos);
    EXPECT_TRUE(of(GP_NOTE_HEAD).empty());
    EXPECT_EQ(of(GP_STEM_UP).size(), 1u);
}

TEST_F(ChordDrawingTest, TablatureNumbersTakeTheAdjustOfTheirDigitsAndStem)
{
    // The number's left is the head's x 1000 + its adjust + the font's 11.
    // Stem up: one digit p559, two digits p557; a down stem none; stemless
    // (a whole note) p610 and p609. p559 keeps its 18; the others are set
    // apart from it and from each other: -7, 4, -13. Frets 9 and 10 on
    // string 1 (open 64) are keys 73 and 74.
    param_array[PARAM_X_ADJUST_TWO_DIGIT_STEM].normal.i = -7;
    param_array[PARAM_X_ADJUST_SINGLE_DIGIT_STEMLESS].normal.i = 4;
    param_array[PARAM_X_ADJUST_TWO_DIGIT_STEMLESS].normal.i = -13;
    const struct {
        const char *name;
        int key, lgval, dir;
        const char *text;
    } cases[] = {
        {"one digit, stem up", 67, 3, 2, "x1029 y4911 f-4 s5 \"3\""},
        {"the last one digit, stem up", 73, 3, 2, "x1029 y4911 f-4 s5 \"9\""},
        {"two digits, stem up", 74, 3, 2, "x1004 y4911 f-4 s5 \"10\""},
        {"one digit, stem down", 67, 3, 1, "x1011 y4911 f-4 s5 \"3\""},
        {"two digits, stem down", 74, 3, 1, "x1011 y4911 f-4 s5 \"10\""},
        {"one digit, stemless", 67, 1, 2, "x1015 y4911 f-4 s5 \"3\""},
        {"two digits, stemless", 74, 1, 2, "x998 y4911 f-4 s5 \"10\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        staff_data[0].stype = 1;
        Node n = single(c.lgval, 4900, c.dir);
        set_xpitch(n, uint32_t(c.key * 256));
        set_xtabtyp(ntdata_of(n), 1);
        set_xtabstr(ntdata_of(n), 1);
        printcd(n, n, 0, 0);
        EXPECT_EQ(of(GP_FRET_NUMBER), Dump{std::string("text p7 o0:0 ps0 ") + c.text});
    }
    param_table_init(ParamTableInputs{});
}

TEST_F(ChordDrawingTest, PianoRollNoteSpansItsShareOfTheSystem)
{
    // Two notes of 1000 ticks each: the second starts halfway along the
    // system's width W and, played 500 ticks, is W / 4 long.
    staff_data[0].notes_x = 1000;
    VoiceBuilder &v = piece.voice("A");
    v.note(3).note(3);
    StaffChain chain(0, 0);
    for (Node n : v.notes) {
        chain.chord({n}, 2);
        at(n, 0, 4925);
        set_xnotehead(n, 7);
        set_xttn(n, 1000);
        set_xlength(n, 500);
    }
    drawnote(v.notes[1], 0);
    int w = system_right_x(0) - 1000;
    Dump line = of(GP_TAB_NOTE_LINE);
    ASSERT_EQ(line.size(), 1u);
    char want[80];
    std::snprintf(want, sizeof want, "line p23 o0:1 ps0/0 x%d y4925 x2 %d y2 4925 w50 ", 1000 + w / 2,
                  1000 + w / 2 + w / 4);
    EXPECT_EQ(line[0].rfind(want, 0), 0u) << line[0];

    // Played a million times longer than the system lasts: the line ends at
    // the last coordinate of the page on its side rather than past the
    // integers.
    GEinit(0);
    set_xttn(v.notes[0], 1);
    set_xttn(v.notes[1], 1);
    set_xlength(v.notes[1], 2000000000);
    drawnote(v.notes[1], 0);
    line = of(GP_TAB_NOTE_LINE);
    ASSERT_EQ(line.size(), 1u);
    std::snprintf(want, sizeof want, "line p23 o0:1 ps0/0 x%d y4925 x2 %d y2 4925 w50 ", 1000 + w / 2,
                  w > 0 ? 32767 : -32768);
    EXPECT_EQ(line[0].rfind(want, 0), 0u) << line[0];

    // Only grace notes: no time to share out, nothing drawn.
    GEinit(0);
    for (Node n : v.notes)
        set_xttn(n, 0);
    drawnote(v.notes[1], 0);
    EXPECT_TRUE(ge_dump().empty());
}

} // namespace

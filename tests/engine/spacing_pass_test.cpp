// The spacing and justification passes on pieces built in code: the ideal
// x of each column, the justified x of chords across staves, and the end of
// every system at the right edge of its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "chain_fixture.h"
#include "documents/header.h"
#include "engine/chain_walk.h"
#include "engine/format_page.h"
#include "engine/relocate.h"
#include "engine/springs_rods.h"
#include "engine/zones.h"
#include "model/searches.h"
#include "model/undo.h"
#include "engine/spacing.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/staff_chains.h"
#include "model/view_state.h"
#include "params/param_numbers.h"
#include "params/param_table.h"
#include "params/symbol_metrics.h"
#include "support/format_steps.h"
#include "support/internal_reports.h"

namespace {

struct Chord {
    int staff, layer;
    int32_t time;
    int ideal, origin, x; // xidealx, xorigin, first head's xhdx
};

class SpacingPassTest : public ChainPassTest {
protected:
    void SetUp() override
    {
        ChainPassTest::SetUp();
        // A page 6240 units wide.
        screen_scale = 10;
        page_pixels.width = 624;
    }
    void TearDown() override
    {
        page_pixels = {};
        ChainPassTest::TearDown();
    }
    // The width the piece's spacing curve gives a duration.
    static int width(int32_t duration)
    {
        spacing_init(NIL);
        return deltax(duration);
    }
    // Every staff chord of the formatted page, per staff and layer in time
    // order, from its first note's line of the chain dump.
    static std::vector<Chord> chords()
    {
        std::vector<Chord> out;
        const Chained *prev = nullptr;
        for (const Chained &c : chained_notes()) {
            bool first = !prev || prev->staff != c.staff || prev->layer != c.layer ||
                         ends_staff_chord(prev->note);
            if (first)
                out.push_back({c.staff, c.layer, c.time, c.ideal, c.origin, c.hdx});
            prev = &c;
        }
        return out;
    }
    static std::vector<int> ideals(int staff = 0)
    {
        std::vector<int> out;
        for (const Chord &c : chords())
            if (c.staff == staff)
                out.push_back(c.ideal);
        return out;
    }
};

TEST_F(SpacingPassTest, IdealXFollowsTheCurvePlusOnePerColumn)
{
    piece.voice().note(3).note(3).note(4).note(4).note(2);
    format();
    int q = width(16384), e = width(8192);
    EXPECT_EQ(e, 120);
    EXPECT_EQ(ideals(), (std::vector<int>{0, q + 1, 2 * q + 2, 2 * q + e + 3, 2 * q + 2 * e + 4}));
    // The last chord's own width up to the system end.
    EXPECT_EQ(ideal_curxloc, 2 * q + 2 * e + 4 + width(32768));
    // By hand: the format's note spacing 0.7 gives s = 0.3, so a doubling
    // multiplies by 0.7^-ln 2: a quarter 120 x 1.2805 = 153.66, a half
    // 120 x 1.6396 = 196.75, cut to whole units.
    EXPECT_EQ(q, 153);
    EXPECT_EQ(ideals(), (std::vector<int>{0, 154, 308, 429, 550}));
    EXPECT_EQ(ideal_curxloc, 550 + 196);
}

TEST_F(SpacingPassTest, OddDeltaIsTheFastestNotesShareAndWholeBarRestsTakeTheirMeasure)
{
    // Triplet quarters against eighths: the column at 10922 comes 2730
    // ticks after the eighth at 8192, a third of that sounding eighth.
    piece.voice("A", 0).note(3).tuplet(3, 8).note(3).tuplet(3, 8).note(3).tuplet(3, 8);
    piece.voice("B", 1).note(4).note(4).note(4).note(4);
    format();
    std::map<int32_t, int> at;
    for (const Chord &c : chords())
        at[c.time] = c.ideal;
    EXPECT_EQ(at[8192], 121);
    EXPECT_EQ(at[10923], 121 + int(120 * (2731 / 8192.0)) + 1);
// The eighth at 8192 still sounds at the triplet's 10923: the column
    // there keeps, in proportion, the room an eighth needs before its next
    // chord, p260 60 and a head 60: 120 x 2731 / 8192 = 40 past the
    // eighth's packed x, not 120 x 8192 / 2731.
    std::map<int32_t, int> origin;
    for (const Chord &c : chords())
        origin.emplace(c.time, c.origin);
    EXPECT_EQ(origin[10923] - origin[8192], 40);
}

Node measure_rest_note;
int16_t spacing_with_measure_rest()
{
    // The rest is drawn as a whole-measure rest from here on; its chain
    // time stays that of a half rest.
    set_xrestchar(ntdata_of(measure_rest_note), 1);
    return spacing();
}

TEST_F(SpacingPassTest, WholeMeasureRestEarnsTheWidthOfItsMeasure)
{
    VoiceBuilder &v = piece.voice().time(4, 4).rest(2);
    v.bar().note(3);
    measure_rest_note = v.notes[0];
    FormatPass *step = nullptr;
    for (int i = 0; i < format_pass_count; ++i)
        if (format_pass_chain[i].run == spacing)
            step = &format_pass_chain[i];
    ASSERT_NE(step, nullptr);
    step->run = spacing_with_measure_rest;
    format();
    step->run = spacing;
    // By hand: a whole measure of 4/4 earns what a whole note does, 120 x
    // 8^-ln 0.7 = 251.94, cut to 251, and the next column one more.
    EXPECT_EQ(ideals(), (std::vector<int>{0, 252}));
}

// Chord times out of step with the durations: voice A's first quarter was
// begun 50 ticks late (still within the first column), and the second
// column stands at 16460. That quarter still sounds there, yet is shorter
// than the time since the first column: the pass says so and goes on.
Node out_of_step[3];
int16_t spacing_with_times_out_of_step()
{
    const int32_t times[3] = {50, 16510, 16460};
    for (int i = 0; i < 3; ++i)
        set_xswholec(chord_cd2(out_of_step[i]), uint32_t(times[i]));
    return spacing();
}

TEST_F(SpacingPassTest, FastestNoteShorterThanItsColumnGapIsReported)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    VoiceBuilder &a = piece.voice("A", 0).note(3).note(3).note(2);
    VoiceBuilder &b = piece.voice("B", 1).note(3).note(3).note(2);
    out_of_step[0] = a.notes[0];
    out_of_step[1] = a.notes[1];
    out_of_step[2] = b.notes[1];
    FormatPass *step = format_step("spacing");
    ASSERT_NE(step, nullptr);
    step->run = spacing_with_times_out_of_step;
    format();
    step->run = spacing;
    ASSERT_EQ(reports.reports.size(), 1u) << reports.reports[0].message;
    EXPECT_EQ(reports.reports[0].message, "problem in finding fastest note: min 4000 wholec 404c prevwc 0");
    EXPECT_EQ(reports.reports[0].level, 4);
    for (int staff : {0, 1}) {
        std::vector<int> x = ideals(staff);
        ASSERT_EQ(x.size(), 3u) << staff;
        EXPECT_LT(x[0], x[1]);
        EXPECT_LT(x[1], x[2]);
    }
}

TEST_F(SpacingPassTest, OneColumnSystemGetsTheRoomOfItsDuration)
{
    piece.voice().note(1);
    format();
    EXPECT_EQ(ideals(), (std::vector<int>{0}));
    // A whole note's width by hand: 120 x 8^-ln 0.7 = 251.94.
    EXPECT_EQ(ideal_curxloc, 251);
}

TEST_F(SpacingPassTest, ChordsOfOneTimeShareOneXAcrossStavesAndXGrowsWithTime)
{
    piece.voice("A", 0).note(3, 30).note(4, 31).note(4, 32).bar().note(2, 33);
    piece.voice("B", 1).note(4, 20).note(4, 21).note(3, 22).bar().note(3, 23).note(3, 24);
    piece.voice("C", 2).note(2, 25).bar().note(1, 26);
    format();
    std::map<int32_t, int> origin_at;
    std::map<std::pair<int, int>, int> last_x;
    for (const Chord &c : chords()) {
        auto [it, fresh] = origin_at.emplace(c.time, c.x);
        if (!fresh) {
            EXPECT_EQ(c.x, it->second) << "staff " << c.staff << " time " << c.time << "\n"
                                       << testing::PrintToString(dump(true));
        }
        auto key = std::make_pair(c.staff, c.layer);
        if (last_x.count(key)) {
            EXPECT_GT(c.x, last_x[key]) << "staff " << c.staff << " time " << c.time;
        }
        last_x[key] = c.x;
    }
    EXPECT_EQ(origin_at.size(), 6u);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

// What justification made of the system, captured between its steps.
struct Justified {
    std::vector<float> k, preload; // per spring number, before the rods act
    std::vector<std::vector<int>> rods; // left, right, length
    int zones = 0;
    int16_t mindist = 0; // given to the chords before the springs are made; -1 keeps spacing's
    int mindist_staff = -1; // of this staff only, or of every staff
    std::vector<int> accx;  // xaccx of staff 0's notes before justification
    // What spacing handed on for staff 0's chords: the packed x and the
    // least distance from the chord before.
    std::vector<int> packed, need;
} justified;

int16_t inspected_relocate()
{
    justified = {{}, {}, {}, 0, justified.mindist, justified.mindist_staff, {}, {}, {}};
    for (Node n = chain_first(first_pstaff, 0); n; n = chain_next(n)) {
        justified.accx.push_back(xaccx(ntdata_of(n)));
        justified.packed.push_back(xorigin(cddatptr(n)));
        justified.need.push_back(xmindist(chord_cd2(n)));
    }
    for (int p = first_pstaff; p <= last_pstaff; ++p)
        if (justified.mindist >= 0 && (justified.mindist_staff < 0 || justified.mindist_staff == p))
        for (int i = 0; i < CHAIN_LAYERS; ++i)
            for (Node n = staff_data[p].ppnt[i]; n; n = chain_next(n))
                if (Node cd2 = n == staff_data[p].ppnt[i] ? NIL : chord_cd2(n))
                    set_xmindist(cd2, justified.mindist);
    build_relocation_zones();
    for (int16_t s = 0; s < spring_count; ++s) {
        justified.k.push_back(xspringk(find_spring(s)));
        justified.preload.push_back(xminforce(find_spring(s)));
    }
    for (Node r = rod_list; r; r = next(r))
        justified.rods.push_back({xrodleft(r), xrodright(r), xrodlength(r)});
    justified.zones = zone_count;
    apply_rods();
    relocate_note();
    free_springs_and_rods();
    return 1;
}

class JustifyTest : public SpacingPassTest {
protected:
    void SetUp() override
    {
        SpacingPassTest::SetUp();
        for (int i = 0; i < format_pass_count; ++i)
            if (format_pass_chain[i].run == relocate)
                step = &format_pass_chain[i];
        ASSERT_NE(step, nullptr);
        step->run = inspected_relocate;
        justified.mindist = 0;
        justified.mindist_staff = -1;
    }
    void TearDown() override
    {
        step->run = relocate;
        set_option_word(current_context, OPT_LINEAR_SPACING, 0);
        SpacingPassTest::TearDown();
    }
    FormatPass *step = nullptr;
};

TEST_F(JustifyTest, SpringsAreIdealAtFullForceAndTheLineIsFilled)
{
    VoiceBuilder &v = piece.voice();
    v.note(3).note(4).note(4).note(2).note(3);
    format();
    std::vector<int> x = ideals();
    ASSERT_EQ(x.size(), 5u);
    // One spring per gap after the first column, and one to the end.
    ASSERT_EQ(justified.k.size(), 5u);
    for (size_t i = 0; i + 1 < x.size(); ++i)
        EXPECT_EQ(justified.k[i], float(30000 / (x[i + 1] - x[i]))) << i;
    EXPECT_EQ(justified.k[4], float(30000 / (ideal_curxloc - x[4])));
    // With nothing but the line's rod every gap keeps its share of the
    // ideal width, and the last spring ends at the right edge.
    int left = get_reloc_startx(), right = system_right_x(0);
    std::vector<Chord> c = chords();
    for (size_t i = 0; i < c.size(); ++i)
        EXPECT_NEAR(c[i].x, left + double(x[i]) * (right - left) / ideal_curxloc, 6) << i; // k is whole
}

TEST_F(JustifyTest, GapWiderThanFullForceStillStretches)
{
    // A breve after a quarter on the steepest curve: the gap to the system
    // end is wider than the force that makes gaps ideal. Its spring must
    // still give, or the line's rod stretches the first gap alone and the
    // breve lands on the right edge.
    ParamTableInputs steep;
    steep.min_linewidth = option_word(current_context, OPT_MIN_LINE_WIDTH); // kept by the format
    steep.note_spacing = 0.01f;
    param_table_init(steep);
    VoiceBuilder &v = piece.voice();
    v.note(3).note(0);
    format();
    std::vector<int> x = ideals();
    ASSERT_EQ(x.size(), 2u);
    ASSERT_GT(ideal_curxloc - x[1], 30000);
    for (size_t i = 0; i < justified.k.size(); ++i)
        EXPECT_GT(justified.k[i], 0.0f) << i;
    int left = get_reloc_startx(), right = system_right_x(0);
    std::vector<Chord> c = chords();
    // The line's rod shares itself out as the springs give: inversely to k.
    ASSERT_EQ(justified.k.size(), 2u);
    double share = (1 / justified.k[0]) / (1 / justified.k[0] + 1 / justified.k[1]);
    EXPECT_NEAR(c[1].x, left + share * (right - left), 2);
    EXPECT_LT(c[1].x, right - 1000);
}

TEST_F(JustifyTest, ChordRodsRaiseSpringsUnlessSpacingIsLinear)
{
    // Two voices in different rhythms: staff 1's quarter spans two
    // springs, so its rod is stored; its next chords raise one spring each.
    piece.voice("A", 0).note(4).note(4).note(3).note(3);
    piece.voice("B", 1).note(3).note(3).note(2);
    justified.mindist = 400;
    justified.mindist_staff = 1;
    format();
    bool raised = false;
    for (float p : justified.preload)
        raised = raised || p > 0;
    EXPECT_TRUE(raised);
    bool two_spring_rod = false;
    for (const auto &r : justified.rods)
        two_spring_rod = two_spring_rod || (r[0] == 0 && r[1] == 1 && r[2] == 400);
    EXPECT_TRUE(two_spring_rod);

    set_option_word(current_context, OPT_LINEAR_SPACING, 1);
    format();
    for (float p : justified.preload)
        EXPECT_EQ(p, 0.0f);
    // Only the rod of the line (a zone rod) remains.
    ASSERT_EQ(justified.rods.size(), 1u);
    EXPECT_EQ(justified.rods[0][0], 0);
    EXPECT_EQ(justified.rods[0][1], int(justified.k.size()) - 1);
}

TEST_F(JustifyTest, ATightLineKeepsThePackedRoomSpacingHandsOn)
{
    // Dot room set apart from its defaults (30 and 30) and from the double
    // dot's (30): 35 before the dot, 45 for it. A quarter, a dotted
    // quarter, an eighth, a quarter and a half, stems up.
    ParamTableInputs kept;
    kept.min_linewidth = option_word(current_context, OPT_MIN_LINE_WIDTH); // or the format builds anew
    param_table_init(kept);
    param_array[PARAM_SPACE_LEFT_BETWEEN_NOTE_DOT].normal.i = 35;
    param_array[PARAM_SPACE_GIVEN_WIDTH_DOT].normal.i = 45;
    justified.mindist = -1; // the rods spacing made
    piece.voice().note(3, 35).note(3, 36).dots(1).note(4, 37).note(3, 38).note(2, 39);
    // A line from 290 to 1040: 750, wider than the packed music, narrower
    // than the ideal 803.
    set_option_word(current_context, OPT_RIGHT_MARGIN, 5200);
    set_option_word(current_context, OPT_RIGHT_MARGIN_LAST, 5200);
    format();
    // By hand: the first chord needs the margin 200 + p260 60 from the
    // line's start, and stands p196 30 further in, at 290. Each chord after
    // needs from the one before its right edge + p260 60: a quarter's head
    // is 60 wide (its stem stands 56 in), a dotted quarter's dot ends 35 +
    // 45 past it, an eighth's flag 40 past its stem.
    EXPECT_EQ(justified.need, (std::vector<int>{260, 120, 200, 156, 120}));
    EXPECT_EQ(justified.packed, (std::vector<int>{290, 410, 610, 766, 886}));
    // Squeezed below the ideal, the dotted quarter and the eighth get no
    // more than their rods: the line hangs on what spacing handed on.
    const std::vector<Chord> c = chords();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].x, 290);
    for (size_t i = 1; i < c.size(); ++i)
        EXPECT_GE(c[i].x - c[i - 1].x, justified.need[i]) << i;
    EXPECT_NEAR(c[2].x - c[1].x, 200, 1);
    EXPECT_NEAR(c[3].x - c[2].x, 156, 1);
    EXPECT_EQ(system_right_x(0), 1040);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
    param_table_init(ParamTableInputs{});
}

// The Layout dialog leaves a staff as little as 20 points between the
// margins, less than a clef and a time signature take: the chords then
// start past the line's right end. They keep their packed distances in
// time order, running on past the end, rather than being folded back onto
// one another (a beam would then draw two chords as one and leave the
// other without the extents its slur is placed by). At the boundary, a
// line that ends exactly where its first chord starts has no room at all
// for the chords: mapped onto it they would stand on one x, so they too
// keep their packed distances from the line's end on.
TEST_F(JustifyTest, ALineNarrowerThanItsStartKeepsItsChordsInOrder)
{
    struct Case {
        const char *what;
        bool at_the_start; // the line's end moved onto its first chord
    } cases[] = {{"20 points between the margins", false}, {"the line ends where its first chord starts", true}};
    const int16_t page = int16_t(screen_scale * page_pixels.width);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        piece = PieceBuilder();
        reports.reports.clear();
        justified.mindist = -1; // the rods spacing made
        VoiceBuilder &v = piece.voice();
        v.clef(TREBLE_CLEF).key({4, 4, 4, 4, 4, 4, 4}).time(4, 4);
        v.note(4, 35).with([](Node n) { set_xslur(n, 2); }).note(4, 36).note(4, 37).note(4, 38).note(2, 39);
        int16_t left = int16_t(page - 210);
        auto margins = [&] {
            for (int word : {OPT_LEFT_MARGIN, OPT_LEFT_MARGIN_FIRST})
                set_option_word(current_context, word, left);
            for (int word : {OPT_RIGHT_MARGIN, OPT_RIGHT_MARGIN_LAST})
                set_option_word(current_context, word, 10);
        };
        margins();
        format();
        if (k.at_the_start) {
            // A wider left margin moves the line's start and its first
            // chord together and leaves its end: by the distance from the
            // chord's start back to the end, the two meet.
            left = int16_t(left - (get_reloc_startx() - system_right_x(0)));
            margins();
            format();
            ASSERT_EQ(system_right_x(0), get_reloc_startx());
        } else {
            ASSERT_LT(system_right_x(0) - system_left_x(0), get_reloc_startx() - system_left_x(0));
        }
        const std::vector<Chord> c = chords();
        ASSERT_EQ(c.size(), 5u);
        EXPECT_EQ(c[0].x, get_reloc_startx());
        for (size_t i = 1; i < c.size(); ++i) {
            EXPECT_GT(c[i].x, c[i - 1].x) << i;
            EXPECT_EQ(c[i].x - c[i - 1].x, c[i].origin - c[i - 1].origin) << i;
        }
        EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
    }
}

TEST_F(JustifyTest, ZonePinsItsChordAtItsFractionOfTheLine)
{
    VoiceBuilder &v = piece.voice();
    v.note(3).note(3).note(3).note(3);
    format();
    int left = system_left_x(0), right = system_right_x(0);
    int16_t target = int16_t(left + (right - left) / 4);
    make_zone(v.notes[2], target);
    Node zone = findfirst(ZONE, v.notes[2], ENDSYST);
    ASSERT_TRUE(zone);
    EXPECT_EQ(xzone_wholec(zone), 32768);
    EXPECT_EQ(xzone_sys_wholec(zone), 65536);
    format();
    EXPECT_EQ(justified.zones, 2);
    EXPECT_NEAR(chords()[2].x, target, 1);
    EXPECT_TRUE(reports.reports.empty());

    // Made again: replaced, not doubled.
    make_zone(v.notes[2], int16_t(target + 100));
    int zones = 0;
    for (Node n = v.head(); n; n = next(n))
        zones += raw_kind(n) == ZONE;
    EXPECT_EQ(zones, 1);
}

TEST_F(JustifyTest, ZoneAtMidSystemIsHalfTheLineAndNoneOnALineWithoutWidth)
{
    VoiceBuilder &v = piece.voice();
    v.note(3).note(3).note(3).note(3);
    piece.voice("Second", 1).note(2).note(2);
    format();
    int left = system_left_x(0), right = system_right_x(0);
    make_zone(v.notes[2], int16_t((left + right) / 2));
    Node zone = findfirst(ZONE, v.notes[2], ENDSYST);
    ASSERT_TRUE(zone);
    EXPECT_EQ(xzone_xpermil(zone), 500);
    // Only the voices of the note's staff get it.
    for (Node n = piece[1].head(); n; n = next(n))
        EXPECT_NE(raw_kind(n), ZONE);
    EXPECT_TRUE(reports.reports.empty());

    // Margins that leave the line no width: no fraction to pin at.
    set_option_word(current_context, OPT_RIGHT_MARGIN, int16_t(right + 2000));
    set_option_word(current_context, OPT_RIGHT_MARGIN_LAST, int16_t(right + 2000));
    make_zone(v.notes[1], int16_t(left));
    EXPECT_FALSE(findfirst(ZONE, v.notes[1], ENDSYST));
    EXPECT_TRUE(reports.contains("No width for a zone in make_zone"));
}

TEST_F(JustifyTest, ZoneNotRightOfTheZoneBeforeIsIgnoredButKept)
{
    // The second zone asks for a place left of the first one's, then the
    // same place: the format leaves it out, but it stays in the piece for a
    // wider line.
    VoiceBuilder &v = piece.voice();
    v.note(3).note(3).note(3).note(3);
    format();
    int left = system_left_x(0), right = system_right_x(0);
    int16_t half = int16_t(left + (right - left) / 2);
    make_zone(v.notes[1], half);
    for (int16_t x : {int16_t(left + (right - left) / 3), half}) {
        make_zone(v.notes[2], x);
        format();
        EXPECT_EQ(justified.zones, 2) << x;
        std::vector<Chord> c = chords();
        EXPECT_NEAR(c[1].x, half, 1) << x;
        EXPECT_GT(c[2].x, c[1].x) << x;
        EXPECT_TRUE(findfirst(ZONE, v.notes[2], ENDSYST)) << x;
        EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
    }
}

TEST_F(JustifyTest, StaleZoneLeavesWithUndo)
{
    VoiceBuilder &v = piece.voice();
    v.note(3).note(3).node(ZONE).with([](Node z) {
        set_xzone_xpermil(z, 500);
        set_xzone_wholec(z, 32768);
        set_xzone_sys_wholec(z, 98304); // made when the system was longer
    });
    v.note(3).note(3);
    Node zone = findfirst(ZONE, v.notes[2], ENDSYST);
    ASSERT_TRUE(zone);
    undo_list_head[0] = undo_list_head[1] = undo_list_tail[0] = undo_list_tail[1] = NIL;
    undo_list_index = 0;
    undo_node_count = 0;
    start_undo_group(1);
    format();
    EXPECT_FALSE(findfirst(ZONE, v.notes[2], ENDSYST));
    EXPECT_EQ(justified.zones, 1);
    start_undo_group(0);
    undo_redo(1);
    EXPECT_EQ(findfirst(ZONE, v.notes[2], ENDSYST), zone);
    forget_undo(1);
}

TEST_F(JustifyTest, CompressedSystemPullsAccidentalsTowardTheirNotes)
{
    VoiceBuilder &v = piece.voice();
    for (int i = 0; i < 48; ++i)
        v.note(5, 30 + i % 5).with([](Node n) {
            set_xacc(n, 4);
            set_xaccplot(n, 1);
        });
    justified.mindist = 200; // 47 gaps of 200 do not fit the line
    format();
    std::vector<int> after;
    for (Node n = chain_first(0, 0); n; n = chain_next(n))
        after.push_back(xaccx(ntdata_of(n)));
    ASSERT_EQ(after.size(), justified.accx.size());
    std::vector<Chord> c = chords();
    ASSERT_LT(c.back().x - c.front().x, 47 * 200) << "not compressed";
    for (size_t i = 0; i < after.size(); ++i) {
        ASSERT_NE(justified.accx[i], 255) << i;
        EXPECT_LT(after[i], justified.accx[i]) << i;
    }
}

TEST_F(JustifyTest, VeryLongSystemKeepsEveryChordOnTheLine)
{
    // 700 columns: more springs than a byte counts, and ideal x past 16
    // bits.
    VoiceBuilder &v = piece.voice();
    for (int i = 0; i < 700; ++i)
        v.note(7, 30 + i % 7);
    format();
    EXPECT_GT(ideal_curxloc, 32767);
    EXPECT_GT(justified.k.size(), 256u);
    int left = get_reloc_startx(), right = system_right_x(0);
    std::vector<Chord> c = chords();
    ASSERT_EQ(c.size(), 700u);
    for (size_t i = 1; i < c.size(); ++i) {
        EXPECT_GE(c[i].x, c[i - 1].x) << i;
        EXPECT_LE(c[i].x, right) << i;
    }
    EXPECT_GT(c[300].x, c[255].x);
    EXPECT_GE(c.front().x, left);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

TEST_F(JustifyTest, IdealXPast16BitsKeepRisingAndChordsStayEvenlySpread)
{
    // On the steepest spacing curve a half note earns the widest gap there
    // is, so twenty of them pass 32767 ideal units. Every column keeps its
    // own ideal x, every gap gets the same spring, and the chords stand at
    // even steps up to the right edge.
    ParamTableInputs steep;
    steep.min_linewidth = option_word(current_context, OPT_MIN_LINE_WIDTH); // kept by the format
    steep.note_spacing = 0.01f;
    param_table_init(steep);
    VoiceBuilder &v = piece.voice();
    for (int i = 0; i < 20; ++i)
        v.note(2, 30 + i % 7);
    format();
    std::vector<int> x = ideals();
    ASSERT_EQ(x.size(), 20u);
    ASSERT_GT(x.back(), 32767);
    const int step = x[1] - x[0];
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_EQ(x[i], int(i) * step) << i;
    std::vector<Chord> c = chords();
    int least = 30000, most = -30000;
    for (size_t i = 1; i < c.size(); ++i) {
        least = std::min(least, c[i].x - c[i - 1].x);
        most = std::max(most, c[i].x - c[i - 1].x);
    }
    EXPECT_GE(least, 100);
    EXPECT_LE(most - least, 1) << testing::PrintToString(dump(true));
    EXPECT_GE(c.back().x, system_right_x(0) - 2 * most);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

TEST_F(JustifyTest, RodIntoATupletStartsOneSpringEarlierWhileTheChordBeforeSounds)
{
    // Four staff chords at ideal x 0, 100, 200, 300: quarters, the second
    // stem up a sixth above the third, which asks for 500 units. When the
    // third is in a tuplet and the second still sounds at it, its rod also
    // spans the gap in front of the second.
    // The second starts at measure time 16384 and sounds a quarter, to
    // 32768; the third's measure time decides. Times of tuplets land a
    // few ticks off: the second still sounds while it ends more than 50
    // past the third's time (32717: 51 past; 32718: exactly 50, no longer).
    // A third within 50 of its measure's start follows a bar line: no rod
    // reaches back over it (50: no; 51: yes).
    struct Case {
        int tupl;
        int32_t third; // the third chord's time in its measure
        bool early;
    } cases[] = {
        {3, 8192, true},  {1, 8192, false}, {3, 32717, true}, {3, 32718, false},
        {3, 32719, false}, {3, 50, false},   {3, 51, true},    {3, -51, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tupl << " " << c.third);
        piece = PieceBuilder();
        clear_layout_records();
        VoiceBuilder &v = piece.voice();
        v.note(3, 30).note(3, 40).note(3, 30).note(3, 30).layout();
        set_xtupl(v.notes[2], uint32_t(c.tupl));
        StaffChain chain(0, 0);
        for (int i = 0; i < 4; ++i)
            chain.chord({v.notes[size_t(i)]}, STEM_UP);
        for (int i = 0; i < 4; ++i) {
            Node cd2 = chord_cd2(v.notes[size_t(i)]);
            set_chord_ideal_x(cd2, 100 * i);
            set_xswholec(cd2, uint32_t(16384 * i));
            set_xmwholec(cd2, uint32_t(i == 2 ? c.third : 16384 * i));
        }
        set_xmindist(chord_cd2(v.notes[2]), 500);
        first_pstaff = last_pstaff = 0;
        staff_data[0].notes_x = 100;
        syswc = 65536;
        curxloc = 200;
        ideal_curxloc = 400;
        build_relocation_zones();
        bool early = false;
        for (Node r = rod_list; r; r = next(r))
            early = early || (xrodleft(r) == 0 && xrodright(r) == 1 && xrodlength(r) == 500);
        EXPECT_EQ(early, c.early);
        EXPECT_EQ(xminforce(find_spring(1)), c.early ? 0.0f : 500.0f * xspringk(find_spring(1)));
        free_springs_and_rods();
    }
}

TEST_F(JustifyTest, AtMostFortyNineZonesPerSystem)
{
    VoiceBuilder &v = piece.voice();
    for (int i = 0; i < 52; ++i)
        v.note(5).node(ZONE).with([i](Node z) {
            set_xzone_xpermil(z, int16_t(10 + 19 * i));
            set_xzone_wholec(z, (i + 1) * 4096);
            set_xzone_sys_wholec(z, 53 * 4096);
        });
    v.note(5);
    format();
    EXPECT_EQ(justified.zones, MAX_RELOCATION_ZONES);
    EXPECT_TRUE(reports.contains("Too many relocation zones on one system!"));
}

} // namespace

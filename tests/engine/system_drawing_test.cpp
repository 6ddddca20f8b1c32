// System drawing on systems whose staves and chords the tests place: staff
// lines, brackets, braces, separators, whole- and multi-measure rests and
// the walk over the columns. Golden dumps derived from the parameter
// defaults: staff line width p201/p629.. = 2, bracket line p279 = 20 at
// p280 = 40 left of the staff, hooks p282 = 50 long and p281 = 10 wide,
// brace parts p397 = 120 high at p398 = 80 further left.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "documents/header.h"
#include "engine/chord_drawing.h"
#include "engine/chord_extents.h"
#include "engine/ge_fixture.h"
#include "engine/page_queries.h"
#include "engine/system_drawing.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/symbol_metrics.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"

namespace {

using Dump = std::vector<std::string>;

// A line as the dump shows it, with the default clip box 280 outward.
std::string line(int code, const char *owner, int ps1, int ps2, int x1, int y1, int x2, int y2, int w)
{
    auto lo = [](int a, int b) { return a <= b ? a - 280 : a + 280; };
    auto hi = [](int a, int b) { return a <= b ? b + 280 : b - 280; };
    char buf[200];
    std::snprintf(buf, sizeof buf, "line p%d o%s ps%d/%d x%d y%d x2 %d y2 %d w%d clip%d,%d,%d,%d dash0/0", code, owner,
                  ps1, ps2, x1, y1, x2, y2, w, lo(x1, x2), lo(y1, y2), hi(x1, x2), hi(y1, y2));
    return buf;
}

std::string chr(int code, const char *owner, int ps, int x, int y, int font, int ch, int size)
{
    char buf[120];
    std::snprintf(buf, sizeof buf, "char p%d o%s ps%d x%d y%d f%d c%d s%d", code, owner, ps, x, y, font, ch, size);
    return buf;
}

class SystemDrawingTest : public GeListFixture {
protected:
    void SetUp() override
    {
        GeListFixture::SetUp();
        look_up_platform_fonts();
        clear_layout_records();
        begin_drawing_reports();
        system_on_page = 1;
    }

    static void staff(int s, int ymid)
    {
        SDATA &sd = staff_data[s];
        sd.ymid = int16_t(ymid);
        sd.yspace = 50;
        sd.nlines = 5;
    }

    // A voice on its own staff with one quarter note chained on layer 0,
    // with the bracket kind and brace flag of the piece's start.
    VoiceBuilder &voice_on(int s, int bracket, int brace)
    {
        VoiceBuilder &v = piece.voice("P", s);
        v.note(3);
        Node print = next(next(v.head()));
        set_xfirst_bracket(print, uint32_t(bracket));
        set_xfirst_brace(print, uint32_t(brace));
        StaffChain(s, 0).chord({v.notes[0]}, 2);
        Node d = ntdata_of(v.notes[0]);
        set_xhdx(d, 1500);
        set_xhdy(d, int16_t(staff_data[s].ymid - 25));
        reset_chord_extents(cddatptr(v.notes[0]));
        return v;
    }

    PieceBuilder piece;
};

TEST_F(SystemDrawingTest, ThreeStavesWithABracketAndABraceOnTheLowerTwo)
{
    // Staves at 6000, 5400, 4800; a bracket over all three (kind 0 on
    // each: the last closes with a hook since it cannot continue) and a
    // brace over the lower two, moved left by p280 because bracketed.
    staff(0, 6000);
    staff(1, 5400);
    staff(2, 4800);
    first_pstaff = 0;
    last_pstaff = 2;
    voice_on(0, 0, 0);
    voice_on(1, 0, 1);
    voice_on(2, 0, 0);
    const int L = system_left_x(0), R = system_right_x(0);
    plot_staff_lines(int16_t(R));

    Dump want;
    const char *owners[] = {"0:0", "1:0", "2:0"};
    for (int s = 0; s < 3; ++s) {
        int mid = staff_data[s].ymid;
        for (int i = 0; i < 5; ++i) // top line first
            want.push_back(line(10, owners[s], s, s, L, mid + 100 - 50 * i, R, mid + 100 - 50 * i, 2));
        int top = mid + 100, bottom = mid - 100;
        if (s == 0) // the hook at the start: from x L - 40 + 20 - 10 up 50 and right 50
            want.push_back(line(13, owners[s], s, s, L - 30, top, L + 20, top + 50, 10));
        want.push_back(line(14, owners[s], s, s, L - 40, top, L - 40, bottom, 20));
        if (s < 2) // on to the next staff's top line
            want.push_back(line(15, owners[s], s, s + 1, L - 40, bottom, L - 40, staff_data[s + 1].ymid + 100, 20));
        else
            want.push_back(line(16, owners[s], s, s, L - 30, bottom, L + 20, bottom - 50, 10));
        if (s == 1) {
            // From 5500 down to 4700: 800 high, count (800 - 360) / 240 = 1
            // extension each side; x L - 40 - 80; middle at 5100 + 60.
            const int gx = L - 120;
            want.push_back(chr(39, "1:0", 1, gx, 5380, -6, 236, 14));
            want.push_back(chr(40, "1:0", 1, gx, 5260, -6, 239, 14));
            want.push_back(chr(40, "1:0", 1, gx, 5160, -6, 239, 14));
            want.push_back(chr(41, "1:0", 1, gx, 5040, -6, 237, 14));
            want.push_back(chr(42, "1:0", 1, gx, 4920, -6, 239, 14));
            want.push_back(chr(42, "1:0", 1, gx, 4820, -6, 239, 14));
            want.push_back(chr(43, "1:0", 1, gx, 4700, -6, 238, 14));
        }
    }
    // p558: the line joining the staves at the left, width p179 = 2.
    want.push_back(line(12, "0:0", 0, 2, L, 6100, L, 4700, 2));
    EXPECT_EQ(ge_dump(), want);
}

TEST_F(SystemDrawingTest, ABraceWithoutBracketsStandsAtTheSystemsLeftEdge)
{
    // Staves 5400 and 4800, brace only: x = L, glyphs at L - 80.
    staff(0, 5400);
    staff(1, 4800);
    first_pstaff = 0;
    last_pstaff = 1;
    voice_on(0, 2, 1);
    voice_on(1, 2, 0);
    plot_staff_lines(int16_t(system_right_x(0)));
    Dump brace = ge_dump_codes({39, 40, 41, 42, 43});
    ASSERT_EQ(brace.size(), 7u);
    EXPECT_EQ(brace[0], chr(39, "0:0", 0, system_left_x(0) - 80, 5380, -6, 236, 14));
    EXPECT_TRUE(ge_dump_codes({13, 14, 15, 16}).empty());
}

TEST_F(SystemDrawingTest, ABracketStartingBelowTheFirstStaffHasItsHookOnTheFirstSystemToo)
{
    // Staff 0 has no bracket; staves 1 and 2 share one. Its top hook is
    // drawn on the piece's first system just as on every later one.
    staff(0, 6000);
    staff(1, 5400);
    staff(2, 4800);
    first_pstaff = 0;
    last_pstaff = 2;
    voice_on(0, 2, 0);
    voice_on(1, 0, 0);
    voice_on(2, 1, 0);
    const int L = system_left_x(0);
    for (int16_t s = 0; s <= 2; ++s)
        draw_system_bracket(s);
    EXPECT_EQ(ge_dump_codes({13, 16}), (Dump{
                                           line(13, "1:0", 1, 1, L - 30, 5500, L + 20, 5550, 10),
                                           line(16, "2:0", 2, 2, L - 30, 4700, L + 20, 4650, 10),
                                       }));
}

TEST_F(SystemDrawingTest, BracketKindsComeFromThePieceStartOrTheSystemsEndsyst)
{
    VoiceBuilder &v = piece.voice("P");
    v.note(3).system().note(3);
    Node print = next(next(v.head()));
    set_xfirst_bracket(print, 1);
    set_xfirst_brace(print, 1);
    Node endsyst = back(v.notes[1]);
    ASSERT_EQ(kind(endsyst), ENDSYST);
    set_xbracket(endsyst, 0);
    set_xbrace(endsyst, 0);
    int16_t k, b;
    get_bracket(v.notes[0], &k, &b);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(b, 1);
    get_bracket(v.notes[1], &k, &b);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(b, 0);

    Node loose = newOrlan(NOTE, 0);
    get_bracket(loose, &k, &b);
    EXPECT_EQ(k, 2);
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(reports.contains("No ENDSYST found in get_bracket()!"));
    destroyOrlan(loose);
}

TEST_F(SystemDrawingTest, SeparatorsOnlyForASystemBelowAnother)
{
    // Option "Print System Separators" set. The second system (staff 1)
    // gets p665 at its left and p666 at its right (their offsets: 0 / -90
    // and -100 / -90), halfway between staff 0's lowest line (5900) and
    // staff 1's highest (5500).
    set_option_word(current_context, OPT_SYSTEM_SEPARATORS, 1);
    staff(0, 6000);
    staff(1, 5400);
    voice_on(0, 2, 0);
    voice_on(1, 2, 0);
    first_pstaff = last_pstaff = 0;
    plot_staff_lines(int16_t(system_right_x(0)));
    EXPECT_TRUE(ge_dump_codes({GP_SYSTEM_SEPARATOR}).empty());

    GEinit(0);
    first_pstaff = last_pstaff = 1;
    plot_staff_lines(int16_t(system_right_x(1)));
    EXPECT_EQ(ge_dump_codes({GP_SYSTEM_SEPARATOR}), (Dump{
                                                        chr(76, "1:0", 1, system_left_x(1), 5700 - 90, -1, 107, 24),
                                                        chr(76, "1:0", 1, system_right_x(1) - 100, 5610, -1, 107, 24),
                                                    }));
}

TEST_F(SystemDrawingTest, WholeAndMultiMeasureRestsStandInTheMiddleOfTheirMeasure)
{
    // The measure runs from x 1000 to 3000; its middle is 2000. A whole-
    // measure rest (p51, code 81, y offset -90) is p248 = 100 wide: x 1950
    // on the middle line. A multi-measure rest (p30, code 79) is p247 =
    // 150 wide: x 1925; its count stands at cx = 1925 - 10 + 75 = 1990,
    // ny = max(hiy 5000 + p230 (80), 5000 + 100) + p189 (10) = 5110, digit
    // width w = p605 = 80: one digit at cx - 40; two at cx - 80 and cx;
    // three at cx - 120, cx - 40, cx + 40. Digits are p31 + d (codes 188
    // "0", 193 "1", 163 "3", 187 "9"). 9 and 10, 99 and 100 are where the
    // count takes one more digit.
    staff(0, 5000);
    first_pstaff = last_pstaff = 0;
    staff_data[0].measure_start_x[0] = 1000;
    struct Case {
        int measures; // 0: a whole-measure rest
        Dump want;
    } cases[] = {
        {0, {chr(46, "0:0", 0, 1950, 4910, -1, 81, 12)}},
        {3, {chr(46, "0:0", 0, 1925, 4910, -1, 79, 12), chr(44, "0:0", 0, 1950, 5110, -1, 163, 12)}},
        {9, {chr(46, "0:0", 0, 1925, 4910, -1, 79, 12), chr(44, "0:0", 0, 1950, 5110, -1, 187, 12)}},
        {10,
         {chr(46, "0:0", 0, 1925, 4910, -1, 79, 12), chr(44, "0:0", 0, 1910, 5110, -1, 193, 12),
          chr(44, "0:0", 0, 1990, 5110, -1, 188, 12)}},
        {99,
         {chr(46, "0:0", 0, 1925, 4910, -1, 79, 12), chr(44, "0:0", 0, 1910, 5110, -1, 187, 12),
          chr(44, "0:0", 0, 1990, 5110, -1, 187, 12)}},
        {100,
         {chr(46, "0:0", 0, 1925, 4910, -1, 79, 12), chr(44, "0:0", 0, 1870, 5110, -1, 193, 12),
          chr(44, "0:0", 0, 1950, 5110, -1, 188, 12), chr(44, "0:0", 0, 2030, 5110, -1, 188, 12)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.measures);
        GEinit(0);
        piece = PieceBuilder();
        VoiceBuilder &v = piece.voice("P");
        v.rest(1);
        if (c.measures)
            v.multi_measure(c.measures);
        else
            v.whole_measure();
        Node r = v.notes[0];
        StaffChain(0, 0).chord({r}, 2);
        set_xhdy(ntdata_of(r), 4000); // wherever placement left it
        reset_chord_extents(cddatptr(r));
        printcd(r, r, 0, 0);
        EXPECT_TRUE(ge_dump().empty()); // pending until the measure's end
        EXPECT_EQ(pending_whole_rest(0, 0), r);
        whole_meas_rest(3000, 0, 0);
        EXPECT_EQ(ge_dump(), c.want);
        EXPECT_FALSE(pending_whole_rest(0, 0));
        EXPECT_EQ(xorigin(cddatptr(r)), 2000);
    }
}

// A whole-measure rest drawn at its measure's end still follows the rest
// rule of placement: the same measure as above, the glyph's y offset -90
// (-60 at cue size).
TEST_F(SystemDrawingTest, WholeMeasureRestsKeepTheRestRuleOfPlacement)
{
    staff(0, 5000);
    first_pstaff = last_pstaff = 0;
    staff_data[0].measure_start_x[0] = 1000;
    struct Case {
        const char *name;
        int lines, rmove;
        bool cue;
        int y, glyph_y; // the rest's xhdy, the drawn glyph's y
    } cases[] = {
        {"on the middle line", 5, 0, false, 5000, 4910},
        {"one-line staff: hangs below the line", 1, 0, false, 4950, 4860},
        {"RMOVE of one space up", 5, 1, false, 5050, 4960},
        {"cue size: rises by a space less 30", 5, 0, true, 5020, 4960},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GEinit(0);
        staff_data[0].nlines = int16_t(c.lines);
        piece = PieceBuilder();
        VoiceBuilder &v = piece.voice("P");
        if (c.rmove)
            v.node(RMOVE).with([&](Node m) { set_xrestmove(m, c.rmove); });
        v.rest(1).whole_measure();
        Node r = v.notes[0];
        set_xcue(r, c.cue);
        StaffChain(0, 0).chord({r}, 2);
        reset_chord_extents(cddatptr(r));
        printcd(r, r, 0, 0);
        whole_meas_rest(3000, 0, 0);
        EXPECT_EQ(xhdy(ntdata_of(r)), c.y);
        Dump rests = ge_dump_codes({GP_REST});
        ASSERT_EQ(rests.size(), 1u);
        EXPECT_NE(rests[0].find(" y" + std::to_string(c.glyph_y) + " "), std::string::npos) << rests[0];
    }
}

// The whole pass over a system: two staves, two layers on the first, a
// chord split by stem direction. Checked on the dump: the staff lines, one
// head per note, each chain's heads left to right, every element on the
// page.
TEST_F(SystemDrawingTest, PlotnotesDrawsEveryChordOfTheSystemInTimeOrder)
{
    staff(0, 6000);
    staff(1, 5400);
    first_pstaff = 0;
    last_pstaff = 1;
    VoiceBuilder &upper = piece.voice("Upper", 0, 0);
    VoiceBuilder &lower = piece.voice("Lower", 0, 1);
    VoiceBuilder &bass = piece.voice("Bass", 1, 0);
    upper.note(3).note(3).note(2);
    lower.note(2).note(2);
    bass.note(3).chord(3).note(3).note(3).note(3);
    // Chords by time (ticks) and relink step.
    struct Placed {
        VoiceBuilder *v;
        std::vector<int> notes;
        int staff, layer, time, step, dir;
    } chords[] = {
        {&upper, {0}, 0, 0, 0, 0, 2},       {&upper, {1}, 0, 0, 16384, 1, 2}, {&upper, {2}, 0, 0, 32768, 2, 2},
        {&lower, {0}, 0, 1, 0, 0, 1},       {&lower, {1}, 0, 1, 32768, 2, 1}, {&bass, {0, 1}, 1, 0, 0, 0, 1},
        {&bass, {2}, 1, 0, 16384, 1, 2},    {&bass, {3}, 1, 0, 32768, 2, 2},  {&bass, {4}, 1, 0, 49152, 3, 2},
    };
    std::map<std::pair<int, int>, StaffChain> chains;
    int notes = 0;
    for (const Placed &c : chords) {
        auto key = std::make_pair(c.staff, c.layer);
        if (!chains.count(key))
            chains.emplace(key, StaffChain(c.staff, c.layer));
        std::vector<Node> members;
        for (int i : c.notes)
            members.push_back(c.v->notes[size_t(i)]);
        StaffChain &chain = chains.at(key);
        if (members.size() == 2)
            chain.chord({members[0], members[1]}, c.dir);
        else
            chain.chord({members[0]}, c.dir);
        int x = 1200 + c.time / 64;
        for (size_t i = 0; i < members.size(); ++i) {
            Node d = ntdata_of(members[i]);
            set_xhdx(d, int16_t(x));
            set_xhdy(d, int16_t(staff_data[c.staff].ymid - 25 + 50 * int(i)));
            set_xstemxoff(d, c.dir == 2 ? 58 : 0);
            set_xendbeam(d, 1); // unbeamed, as the print chains leave it
            ++notes;
        }
        // The bass's first chord has both stem directions: down, then up.
        if (members.size() == 2)
            set_xstmdir(ntdata_of(members[1]), 2);
        Node cd = cddatptr(members.back());
        reset_chord_extents(cd);
        set_xswholec(next(cd), uint32_t(c.time));
        set_xchordNum(next(cd), int16_t(c.step));
    }
    staff_data[0].relink_steps = 4;

    ASSERT_EQ(plotnotes(), 1);
    Dump dump = ge_dump();
    EXPECT_EQ(ge_dump_codes({GP_STAFF_LINES}).size(), 10u);
    EXPECT_EQ(ge_dump_codes({GP_NOTE_HEAD}).size(), size_t(notes));
    // The split chord drew a stem each way.
    EXPECT_EQ(ge_dump_codes({GP_STEM_DOWN}).size(), 3u);
    std::map<std::string, int> last_x;
    for (const std::string &l : dump) {
        int code = 0;
        char owner[16] = "";
        ASSERT_EQ(std::sscanf(l.c_str(), "%*s p%d o%15s", &code, owner), 2) << l;
        int x = std::atoi(l.c_str() + l.find(" x") + 2), y = std::atoi(l.c_str() + l.find(" y") + 2);
        EXPECT_GE(x, 0) << l;
        EXPECT_LE(x, option_word(current_context, OPT_PAGE_WIDTH) * 72) << l;
        EXPECT_GE(y, 0) << l;
        EXPECT_LE(y, option_word(current_context, OPT_PAGE_HEIGHT) * 72) << l;
        if (code != GP_NOTE_HEAD)
            continue;
        std::string voice = std::string(owner).substr(0, std::string(owner).find(':'));
        if (last_x.count(voice)) {
            EXPECT_GE(x, last_x[voice]) << l;
        }
        last_x[voice] = x;
    }
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

} // namespace

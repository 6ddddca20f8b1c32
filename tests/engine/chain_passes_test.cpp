// The first passes over a system, seen through the chains they leave:
// which notes share a chord and a time, where their heads stand, which
// way their stems point, where beams end and which chords carry tuplet
// marks. Every expected dump is derived by hand from the rules of the
// passes; comments give the reasoning where it is not plain.
#include <gtest/gtest.h>

#include "chain_fixture.h"
#include "engine/chord_extents.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/staff_lookup.h"
#include "model/view_state.h"
#include "params/param_table.h"

#include <functional>

using Dump = std::vector<std::string>;

TEST_F(ChainPassTest, TrebleQuartersFollowStepAndClef)
{
    // y = 25 * step - 1050 below the middle line: middle C (35) at -175;
    // stems go up while the head lies more than half a head below the
    // middle line.
    piece.voice().clef(TREBLE_CLEF).note(3, 35).note(3, 39).note(3, 41).note(3, 42);
    EXPECT_EQ(format(), (Dump{
                            "0.0 v0:0 t0| y-175 up B",
                            "0.0 v0:1 t16384| y-75 up B",
                            "0.0 v0:2 t32768| y-25 dn B",
                            "0.0 v0:3 t49152| y0 dn B",
                        }));
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

namespace {

// Sets a note's pitch word from a MIDI key.
std::function<void(Node)> key(int k)
{
    return [k](Node n) { set_xpitch(n, uint32_t(k * 256)); };
}

// Makes the voice's PRINT (the one the builder adds) a staff of this type.
void staff_type(VoiceBuilder &v, int type, int lines)
{
    Node print = next(v.vinfo());
    set_xtablature(print, uint32_t(type));
    set_xslines(print, lines);
}

} // namespace

TEST_F(ChainPassTest, TwoVoicesOnOneStaff)
{
    struct Case {
        const char *name;
        int a_lgval, a_step;
        std::vector<std::pair<int, int>> b; // lgval, step
        Dump expected;
    } cases[] = {
        // Same pitch and value: one chord, one stem group, chain order kept.
        {"unison", 3, 35, {{3, 35}}, {"0.0 v0:0 t0 y-175 up -", "0.0 v1:0 t0| y-175 up B"}},
        {"second", 3, 35, {{3, 36}}, {"0.0 v0:0 t0 y-175 up -", "0.0 v1:0 t0| y-150 up B"}},
        // A half and a quarter: the lower note's value stems down, the other
        // up, and the half keeps the upper side for the next quarter.
        {"half against quarters", 2, 35, {{3, 39}, {3, 41}},
         {"0.0 v0:0 t0 y-175 dn! B", "0.0 v1:0 t0| y-75 up! B", "0.0 v1:1 t16384| y-25 up! B"}},
    };
    for (const Case &c : cases) {
        PieceBuilder p;
        p.voice("A").note(c.a_lgval, c.a_step);
        VoiceBuilder &b = p.voice("B");
        for (auto [lgval, step] : c.b)
            b.note(lgval, step);
        EXPECT_EQ(format(), c.expected) << c.name;
    }
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

TEST_F(ChainPassTest, ChordsWithinFiftyTicksShareAStep)
{
    // Voice B on staff 1 starts with a rest of 30 or 60 ticks (a tuplet of
    // a 1/4096 note, which opens a tuplet group that never closes), so its
    // second quarter comes that much after voice A's.
    struct Case {
        int tupl;
        Dump expected;
    } cases[] = {
        {4, {"0.0 v0:0 t0| y-175 up B", "0.0 v0:1 t16384| y-175 up B", "1.0 v1:0 t0| rest dn B i",
             "1.0 v1:1 t30| y-175 up B", "1.0 v1:2 t16384| y-175 up B"}},
        {2, {"0.0 v0:0 t0| y-175 up B", "0.0 v0:1 t16384| y-175 up B", "1.0 v1:0 t0| rest dn B i",
             "1.0 v1:1 t60| y-175 up B", "1.0 v1:2 t16444| y-175 up B"}},
    };
    for (const Case &c : cases) {
        PieceBuilder p;
        p.voice("A").note(3, 35).note(3, 35);
        p.voice("B", 1).rest(12).tuplet(c.tupl, 15).note(3, 35).note(3, 35);
        EXPECT_EQ(format(), c.expected) << c.tupl;
        // No rule draws a rest that short: it is drawn by its duration, and said so.
        EXPECT_TRUE(reports.contains("Rest with mode 0 and duration code 12 drawn by its duration")) << c.tupl;
    }
}

TEST_F(ChainPassTest, VoiceWithMoreGraceChordsWaitingGoesFirst)
{
    // A has two grace chords before its quarter, B one: A's first grace
    // chord is linked alone, then one from each, then the quarters. The
    // grace group leads to up stems and stems up itself.
    piece.voice("A").note(4, 37).grace().note(4, 38).grace().note(3, 35);
    piece.voice("B").note(4, 40).grace().note(3, 42);
    EXPECT_EQ(format(), (Dump{
                            "0.0 v0:0 t0| y-125 up -",
                            "0.0 v0:1 t0 y-100 up -",
                            "0.0 v1:0 t0| y-50 up B",
                            "0.0 v0:2 t0 y-175 up -",
                            "0.0 v1:1 t0| y0 up B",
                        }));
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

TEST_F(ChainPassTest, HandSwitchForcesBothStavesTowardsEachOther)
{
    // The right hand moves down to the left hand's staff at the third
    // quarter: its notes before stem down towards the staff it goes to,
    // on the lower staff it stems up, and the left hand gives way down.
    VoiceBuilder &rh = piece.voice("RH", 0);
    rh.note(3, 35).note(3, 35).print(1);
    Node print = rh.last();
    rh.note(3, 35).note(3, 35);
    piece.voice("LH", 1).note(3, 35).note(3, 35).note(3, 35).note(3, 35);
    EXPECT_EQ(format(), (Dump{
                            "0.0 v0:0 t0| y-175 dn! B",
                            "0.0 v0:1 t16384| y-175 dn! B",
                            "1.0 v1:0 t0| y-175 dn! B",
                            "1.0 v1:1 t16384| y-175 dn! B",
                            "1.0 v1:2 t32768 y-175 dn! B",
                            "1.0 v0:2 t32768| y-175 up! B",
                            "1.0 v1:3 t49152 y-175 dn! B",
                            "1.0 v0:3 t49152| y-175 up! B",
                        }));
    EXPECT_EQ(xlhrh(print), 1) << "moved to the staff below";
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

TEST_F(ChainPassTest, StaffSwitchAtTheFirstTimePointIsNoHandSwitch)
{
    VoiceBuilder &a = piece.voice("A", 0);
    a.print(1);
    Node print = a.last();
    a.note(3, 35);
    piece.voice("B", 1).note(3, 35);
    EXPECT_EQ(format(), (Dump{"1.0 v0:0 t0 y-175 up -", "1.0 v1:0 t0| y-175 up B"}));
    EXPECT_EQ(xlhrh(print), 0);
}

TEST_F(ChainPassTest, TupletGroups)
{
    // Three triplet eighths (5461 ticks each) fill 3 x 5461: the group
    // closes at the third, its number centred on the second. A plain
    // eighth inside leaves a gap the group never closes over: it keeps
    // its notes marked but loses its start.
    piece.voice("A").note(4, 35).tuplet(3, 8).note(4, 35).tuplet(3, 8).note(4, 35).tuplet(3, 8).note(3, 35);
    EXPECT_EQ(format(), (Dump{
                            "0.0 v0:0 t0| y-175 up - iS",
                            "0.0 v0:1 t5461| y-175 up - iM1",
                            "0.0 v0:2 t10922| y-175 up B iE",
                            "0.0 v0:3 t16383| y-175 up B",
                        }));
    PieceBuilder gap;
    gap.voice("A").note(4, 35).tuplet(3, 8).note(4, 35).tuplet(3, 8).note(4, 35).note(4, 35).tuplet(3, 8).note(3, 35);
    // The plain eighth also ends the beams on both sides (another tuplet).
    EXPECT_EQ(format(), (Dump{
                            "0.0 v0:0 t0| y-175 up - i",
                            "0.0 v0:1 t5461| y-175 up B i",
                            "0.0 v0:2 t10922| y-175 up B",
                            "0.0 v0:3 t19114| y-175 up B",
                            "0.0 v0:4 t24575| y-175 up B",
                        }));
}

TEST_F(ChainPassTest, TablatureStringsAndPianoTablaturePitches)
{
    // Guitar tablature, six lines: string s stands at (3 - s) * 50 + 25.
    // Strings are searched upward from string 1 (the chord's first note
    // lies below string 1 and above string 6); G4 of voice B takes string
    // 1, E4 string 2, voice A's G4 shares string 1, E3 fits first on
    // string 4; a rest, first put on string 8, ends on the middle line
    // where the chord placement puts a lone rest.
    {
        VoiceBuilder &a = piece.voice("A");
        staff_type(a, 1, 6);
        a.note(3).with(key(52)).chord(3).with(key(67)).chord(3).with(key(64)).rest(3);
        VoiceBuilder &b = piece.voice("B");
        staff_type(b, 1, 6);
        b.note(3).with(key(67));
        EXPECT_EQ(format(), (Dump{
                                "0.0 v0:0 t0 y-25 dn -",
                                "0.0 v0:1 t0 y125 dn -",
                                "0.0 v0:2 t0 y75 dn -",
                                "0.0 v1:0 t0| y125 dn B",
                                "0.0 v0:3 t16384| y0 dn B",
                            }));
    }
    // Piano tablature: half a space below the pitch's place, which is 68
    // on the middle line of five lines, 50 on the middle of eight.
    struct Case {
        int lines;
        Dump expected;
    } cases[] = {
        {5, {"0.0 v0:0 t0| y-250 up B", "0.0 v0:1 t16384| y-25 dn B", "0.0 v0:2 t32768| y100 dn B"}},
        {8, {"0.0 v0:0 t0| y-250 up B", "0.0 v0:1 t16384| y-25 dn B", "0.0 v0:2 t32768| y275 dn B"}},
    };
    for (const Case &c : cases) {
        PieceBuilder p;
        VoiceBuilder &v = p.voice("A");
        staff_type(v, 3, c.lines);
        if (c.lines == 5)
            v.note(3).with(key(60)).note(3).with(key(68)).note(3).with(key(72));
        else
            v.note(3).with(key(42)).note(3).with(key(50)).note(3).with(key(60));
        EXPECT_EQ(format(), c.expected) << c.lines;
    }
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

TEST_F(ChainPassTest, RestsInsideStaffChords)
{
    struct Case {
        const char *name;
        std::function<void(PieceBuilder &)> build;
        Dump expected;
    } cases[] = {
        // A rest beside a note as long leaves the chain; of two rests one stays.
        {"covered", [](PieceBuilder &p) { p.voice("A").note(3, 35); p.voice("B").rest(3); },
         {"0.0 v0:0 t0| y-175 up B"}},
        {"two rests", [](PieceBuilder &p) { p.voice("A").rest(3); p.voice("B").rest(3); },
         {"0.0 v1:0 t0| rest dn B"}},
        // Beside a longer note it stays, stems down as the chord's reference,
        // and the half holds the upper side: B's next note stems down.
        {"beside a half",
         [](PieceBuilder &p) {
             p.voice("A").note(2, 35);
             p.voice("B").rest(3).note(3, 39);
         },
         {"0.0 v1:0 t0 rest dn! B", "0.0 v0:0 t0| y-175 up! B", "0.0 v1:1 t16384| y-75 dn! B"}},
    };
    for (const Case &c : cases) {
        PieceBuilder p;
        c.build(p);
        EXPECT_EQ(format(), c.expected) << c.name;
    }
}

TEST_F(ChainPassTest, ClefChangeInsideAChordAppliesToTheWholeChord)
{
    // Bass clef: y = 25 * step - 750.
    piece.voice("A").clef(TREBLE_CLEF).note(3, 35).clef(BASS_CLEF).note(3, 35);
    piece.voice("B").note(3, 35).note(3, 35);
    EXPECT_EQ(format(), (Dump{
                            "0.0 v0:0 t0 y-175 up -",
                            "0.0 v1:0 t0| y-175 up B",
                            "0.0 v0:1 t16384 y125 dn -",
                            "0.0 v1:1 t16384| y125 dn B",
                        }));
}

TEST_F(ChainPassTest, GroupEquallyFarAboveAndBelowStemsDownUnlessHeadHeightIsNegative)
{
    // Two beamed eighths 75 below and 75 above the middle line: up only
    // when 75 + head height < 75.
    struct Case {
        int16_t head_height;
        const char *dir;
    } cases[] = {{50, "dn"}, {0, "dn"}, {-10, "up"}};
    for (const Case &c : cases) {
        PieceBuilder p;
        p.voice("A").note(4, 39).note(4, 45);
        param_array[141].normal.i = c.head_height;
        std::string d = c.dir;
        EXPECT_EQ(format(), (Dump{"0.0 v0:0 t0| y-75 " + d + " -", "0.0 v0:1 t8192| y75 " + d + " B"}))
            << c.head_height;
    }
}

TEST_F(ChainPassTest, VoicesOfOtherValuesMoveToFurtherLayers)
{
    // One chord of a half, a quarter, an eighth and two quarters with set
    // directions (up, then down). Sorted by value, equal values in chain
    // order: eighth, quarter, up, down, half; the first two stay on layer
    // 0, the rest move to layer 1. There up, down, half: the up quarter
    // stays (had the equal quarters swapped, the down one would), the down
    // quarter and the half move to layer 2, and from there the half to 3.
    piece.voice("A").note(2, 35);
    piece.voice("B").note(3, 37);
    piece.voice("C").note(4, 39);
    piece.voice("D").note(3, 40).with([](Node n) { set_xdir(n, 2); });
    piece.voice("E").note(3, 41).with([](Node n) { set_xdir(n, 1); });
    EXPECT_EQ(format(), (Dump{
                            "0.0 v1:0 t0 y-125 dn! B",
                            "0.0 v2:0 t0| y-75 up! B",
                            "0.1 v3:0 t0| y-50 up! B",
                            "0.2 v4:0 t0| y-25 dn! B",
                            "0.3 v0:0 t0| y-175 up B",
                        }));
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

TEST_F(ChainPassTest, BeamOpenFromThePreviousSystemKeepsItsSide)
{
    // The second system's first note would stem down (on the middle line);
    // a beam left open upward by the first system keeps it up. The first
    // system's last eighth continues its beam, so drawing that system
    // leaves the beam open.
    VoiceBuilder &a = piece.voice("A");
    a.note(4, 35).with([](Node n) { set_xcbeam(n, 1); }).system();
    a.note(3, 42);
    Dump d = format();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1], "1.0 v0:1 t0| y0 up B");
}

TEST_F(ChainPassTest, PageStaffOfAChainedNote)
{
    VoiceBuilder &a = piece.voice("A", 1);
    a.note(3, 35);
    Node loose = newOrlan(NOTE, 0);
    insertvc(newOrlan(NTDATA, 0), loose);
    format();
    EXPECT_EQ(find_pstaff(a.notes[0], 1), 1);
    EXPECT_TRUE(reports.reports.empty());
    EXPECT_EQ(find_pstaff(loose, 1), 0);
    EXPECT_TRUE(reports.contains("Find_pstaff is unsuccessful."));
    PARTIALLY_FORMATTED = 1;
    EXPECT_EQ(find_pstaff(a.notes[0], 0), 1);
    EXPECT_TRUE(reports.contains("Find_pstaff called while partially formatted!"));
    PARTIALLY_FORMATTED = 0;
    destroy_Orlan_list(loose);

    int16_t y = staff_data[1].ymid;
    shift_staff_y(1, 30);
    EXPECT_EQ(staff_data[1].ymid, y - 30);
    shift_staff_y(64, 30); // no such staff: nothing happens
}

TEST_F(ChainPassTest, ChordExtentsStartUnsetAndOnlyWiden)
{
    piece.voice("A").note(3, 35);
    format();
    Node cd = next(next(piece[0].notes[0]));
    ASSERT_EQ(raw_kind(cd), CDDATA);
    // Drawing the chord has widened its extents; start from a fresh record.
    reset_chord_extents(cd);
    EXPECT_EQ(get_max_hiy(cd), -30000);
    EXPECT_TRUE(reports.contains("get_max_hiy called with xuphiy and xdownhiy uninitialized"));
    EXPECT_EQ(get_min_loy(cd), 30000);
    EXPECT_TRUE(reports.contains("get_min_loy called with xuploy and xdownloy uninitialized"));
    raise_hiy(cd, 2, 400);
    raise_hiy(cd, 2, 300);
    lower_loy(cd, 1, -200);
    lower_loy(cd, 1, -100);
    EXPECT_EQ(get_hiy(cd, 2), 400);
    EXPECT_EQ(get_hiy(cd, 1), -30000);
    EXPECT_EQ(get_loy(cd, 1), -200);
    EXPECT_EQ(get_max_hiy(cd), 400);
    EXPECT_EQ(get_min_loy(cd), -200);
}

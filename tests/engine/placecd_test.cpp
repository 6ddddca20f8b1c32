// Chord placement on staff chords built in code: heads in columns, touching
// stem groups shifted apart, cross-staff notes, and the left edge the
// spacing pass gets back.
#include <gtest/gtest.h>

#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "engine/column_room.h"
#include "engine/staff_items.h"
#include "params/param_numbers.h"
#include "placement_fixture.h"

namespace {

using Placecd = PlacementTest;

TEST_F(Placecd, TouchingStemGroupsShiftApart)
{
    // The down-stem voice's head d and the up-stem voice's lowest head u;
    // u_step is u's staff step over d. off > 0 moves the up group left:
    // down heads go by +off/2, up heads by -off/2, and the left edge by
    // -|off|/2.
    const int full = P(PARAM_X_OFFSET_COMPLETE_OVERLAP), half = P(PARAM_X_OFFSET_HALF_STEP);
    const int dot = P(PARAM_SPACE_GIVEN_WIDTH_DOT) + P(PARAM_SPACE_LEFT_BETWEEN_NOTE_DOT);
    const int ddot = P(PARAM_SPACE_GIVEN_WIDTH_DOUBLE) + P(PARAM_SPACE_LEFT_BETWEEN_NOTE_DOT);
    struct Case {
        const char *name;
        int d_lgval, d_dots, u_lgval, u_dots, u_step;
        bool up_second; // a second head a step above u makes the up group a cluster
        int off;
    } cases[] = {
        {"unison of quarters", 3, 0, 3, 0, 0, false, 0},
        {"unison of halves", 2, 0, 2, 0, 0, false, 0},
        {"unison of dotted eighths", 4, 1, 4, 1, 0, false, 0},
        {"half against quarter", 2, 0, 3, 0, 0, false, full},
        {"whole against whole", 1, 0, 1, 0, 0, false, full},
        {"dotted up against plain down", 3, 0, 3, 1, 0, false, -full},
        {"plain up against dotted down", 3, 1, 3, 0, 0, false, full},
        {"up cluster beside a dotted half", 2, 1, 3, 0, 0, true, -full - dot},
        {"up a step above", 3, 0, 3, 0, 1, false, half},
        {"up a step above, only up dotted", 3, 0, 3, 1, 1, false, -half},
        {"up a step above, both dotted", 3, 1, 3, 1, 1, false, half + dot},
        {"up a step above, both double dotted", 3, 2, 3, 2, 1, false, half + ddot},
        {"up a third below, wholes", 1, 0, 1, 0, -2, false, 0},
        {"up a third below, quarters", 3, 0, 3, 0, -2, false, full},
        {"up a third below, dotted up", 3, 0, 3, 1, -2, false, -full},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Node d = note(0, c.d_lgval, 0);
        set_xdots(d, uint32_t(c.d_dots));
        Node u = note(1, c.u_lgval, c.u_step);
        set_xdots(u, uint32_t(c.u_dots));
        if (c.up_second) {
            Node u2 = note(1, c.u_lgval, c.u_step + 1);
            chord({d}, {u, u2});
        } else {
            chord({d}, {u});
        }
        int16_t left = placecd(d, 1, 0);
        EXPECT_EQ(hdx(d), X + c.off / 2);
        EXPECT_EQ(hdx(u), X - c.off / 2);
        EXPECT_EQ(left, X - std::abs(c.off) / 2);
    }
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(Placecd, SecondsAlternateSidesOfTheStem)
{
    // Three heads a step apart: the one nearest the stem's start stays,
    // the next goes across the stem by head width - stem width, the third
    // stays. The stem stands right of up-stem heads (at head - stem width).
    const int head = P(PARAM_HALF_QUARTER_NOTE_HEAD_WIDTH), stem = P(PARAM_STEM_LINE_WIDTH);
    const int across = head - stem;
    for (int dir : {STEM_UP, STEM_DOWN}) {
        SCOPED_TRACE(dir == STEM_UP ? "up" : "down");
        Node a = note(0, 3, 0), b = note(0, 3, 1), c = note(0, 3, 2);
        if (dir == STEM_UP)
            chord({}, {a, b, c});
        else
            chord({c, b, a}, {});
        int16_t left = placecd(dir == STEM_UP ? a : c, 1, 0);
        const int moved = dir == STEM_UP ? X + across : X - across;
        const int stem_x = dir == STEM_UP ? X + across : X;
        // Up: the lowest head is the stem's start; down: the highest.
        Node start = dir == STEM_UP ? a : c, far = dir == STEM_UP ? c : a;
        EXPECT_EQ(hdx(start), X);
        EXPECT_EQ(hdx(b), moved);
        EXPECT_EQ(hdx(far), X);
        for (Node n : {a, b, c}) {
            EXPECT_EQ(xcluster(next(n)), 1u);
            EXPECT_EQ(stemoff(n), stem_x - hdx(n));
        }
        // A down-stem cluster reaches left of the current x.
        EXPECT_EQ(left, dir == STEM_UP ? X : X - head - stem);
    }
}

TEST_F(Placecd, DoubleHeadsOfOneStemGroup)
{
    // Two heads on one y in one stem group: drawn once (not displaced) when
    // the parameter for their voices says so; 703 (one voice) defaults to
    // 0, 704 (several voices) to 1. An unmarked group gets the user's stem
    // offset added: 672 for an up stem, 673 for a down one, both 0 by
    // default and set apart here (7 and 9). The up stem stands `across`
    // right of the heads, the down stem at their left edge; a displaced
    // head goes across the stem, right of an up stem and left of a down.
    const int across = P(PARAM_HALF_QUARTER_NOTE_HEAD_WIDTH) - P(PARAM_STEM_LINE_WIDTH);
    struct Case {
        const char *name;
        bool same_voice;
        int p703, p704;
        bool displaced;
        bool up = true;
    } cases[] = {
        {"two voices, defaults", false, 0, 1, false},
        {"one voice, defaults", true, 0, 1, true},
        {"one voice, suppressed", true, 1, 1, false},
        {"two voices, not suppressed", false, 0, 0, true},
        {"stem down, two voices, defaults", false, 0, 1, false, false},
        {"stem down, one voice, defaults", true, 0, 1, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        param_array[PARAM_SUPPRESS_DOUBLE_HEADS_VOICE].normal.i = int16_t(c.p703);
        param_array[PARAM_SUPPRESS_DOUBLE_HEADS_MULTIPLE].normal.i = int16_t(c.p704);
        param_array[PARAM_X_OFFSET_ADDED_NORMAL_UP].normal.i = 7;
        param_array[PARAM_X_OFFSET_ADDED_NORMAL_DOWN].normal.i = 9;
        Node a = note(0, 3, 0), b = note(c.same_voice ? 0 : 1, 3, 0);
        if (c.up)
            chord({}, {a, b});
        else
            chord({a, b}, {});
        placecd(a, 1, 0);
        EXPECT_EQ(hdx(a), X);
        EXPECT_EQ(hdx(b), !c.displaced ? X : c.up ? X + across : X - across);
        EXPECT_EQ(xcluster(next(a)), c.displaced ? 1u : 0u);
        const int stem = c.up ? across : 0, added = c.up ? 7 : 9;
        EXPECT_EQ(stemoff(a), c.displaced ? stem : stem + added);
    }
}

TEST_F(Placecd, ItemWidthsTakeTheirOwnParameters)
{
    // A clef takes its symbol's width (p133, or p570 for a clef change),
    // the space after it (p132) and the extra space before it (p317); a
    // time signature its digits' width p215 (twice for a number of two
    // digits), p214 after and p318 before. Each is set apart from the
    // others, some of which share a default: p133 151, p570 133, p132 61,
    // p317 11, p215 83, p214 121, p318 7.
    const std::pair<int, int16_t> params[] = {
        {PARAM_WIDTH_CLEF_SYMBOL, 151},       {PARAM_WIDTH_CLEF_CHANGE_SYMBOL, 133},
        {PARAM_SPACE_LEFT_BETWEEN_CLEF, 61},  {PARAM_EXTRA_SPACE_LEFT_BEFORE_CLEF, 11},
        {PARAM_SPACE_GIVEN_TIME_SIG, 83},     {PARAM_SPACE_LEFT_BETWEEN_TIME, 121},
        {PARAM_EXTRA_SPACE_LEFT_BEFORE_TIME, 7},
    };
    for (const auto &[param, value] : params)
        param_array[param].normal.i = value;
    VoiceBuilder &v = piece.voice("Items", 1);
    v.clef(TREBLE_CLEF).time(9, 8).note(3).clef(BASS_CLEF).with([](Node c) { set_xsmallclef(c, 1); });
    v.time(10, 8).note(3).time(9, 16).note(3);
    std::vector<int> widths;
    for (Node n = next(v.head()); n; n = next(n))
        if (kind(n) == CLEF || kind(n) == TIMESIG)
            widths.push_back(item_width(n, 1));
    // 151 + 61 + 11, 83 + 121 + 7; 133 + 61 + 11; 2 x 83 + 121 + 7 twice.
    EXPECT_EQ(widths, (std::vector<int>{223, 211, 205, 294, 294}));
}

TEST_F(Placecd, AChordFillingItsMeasureWithin50TicksTakesTheRoomOfABar)
{
    // A whole note of 4/4 that starts its measure and is followed by the
    // next measure's first chord takes the least bar width p393 (350) from
    // its stem x (its head's x for a down stem): 1350. Starting, or followed,
    // 50 ticks off still counts; 51 does not, and the note keeps its own
    // width, far less.
    const struct {
        int32_t start, next;
        bool whole;
    } cases[] = {
        {0, 65536, true},      {50, 65536, true},      {-50, 65536, true},    {0, 65536 + 50, true},
        {0, 65536 - 50, true}, {51, 65536, false},     {-51, 65536, false},   {0, 65536 + 51, false},
        {0, 65536 - 51, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.next);
        const int v = add_voice(1);
        piece[v].time(4, 4);
        Node a = note(v, 1, 0), b = note(v, 1, 0);
        StaffChain(1, 0).chord({a}, STEM_DOWN).chord({b}, STEM_DOWN);
        set_xmwholec(chord_cd2(a), uint32_t(c.start));
        set_xmwholec(chord_cd2(b), uint32_t(c.next));
        placecd(a, 1, 0);
        if (c.whole) {
            EXPECT_EQ(findmaxx(a), X + 350);
        } else {
            EXPECT_LT(findmaxx(a), X + 200);
        }
    }
}

TEST_F(Placecd, CueHeadsMeetANormalStem)
{
    // A cue head left of the stem of a normal-size group moves right by the
    // difference of the head widths; right of the stem it stays.
    const int head = P(PARAM_HALF_QUARTER_NOTE_HEAD_WIDTH);
    const int cue_head = param_array[PARAM_HALF_QUARTER_NOTE_HEAD_WIDTH].cue.i;
    ASSERT_NE(head, cue_head);
    for (int dir : {STEM_UP, STEM_DOWN}) {
        Node small = note(0, 3, 4), normal = note(0, 3, 0);
        set_xcue(small, 1);
        if (dir == STEM_UP)
            chord({}, {small, normal});
        else
            chord({small, normal}, {});
        placecd(small, 1, 0);
        EXPECT_EQ(hdx(small), dir == STEM_UP ? X + head - cue_head : X) << dir;
        EXPECT_EQ(hdx(normal), X) << dir;
    }
}

TEST_F(Placecd, CrossStaffNotesGoToTheNeighbouringStaff)
{
    // Marked notes of the up-stem group go to the staff above, of the
    // down-stem group to the staff below, with that staff's clef (here a
    // bass clef at the chord of the staff above, a treble clef below);
    // the chord records which side's stem is beamed across.
    Node above_chord = note(2, 3, 0, 0, 0);
    StaffChain(0, 0).chord({above_chord});
    set_xcdclef(next(next(above_chord)), BASS_CLEF);
    staff_data[0].pcur[0] = above_chord;

    Node d = note(0, 3, -3), u = note(1, 3, 3);
    set_xbstem(d, 1);
    set_xbstem(u, 1);
    chord({d}, {u});
    placecd(d, 1, 0);
    EXPECT_EQ(xother_staff(next(u)), 1u);
    EXPECT_EQ(hdy(u), ymid(0) + 25 * (33) + clef_yoffset(BASS_CLEF, u, 0));
    EXPECT_EQ(xother_staff(next(d)), 1u);
    EXPECT_EQ(hdy(d), ymid(2) + 25 * (27) + clef_yoffset(TREBLE_CLEF, d, 2));
    Node cd = next(next(u));
    ASSERT_EQ(kind(cd), CDDATA);
    EXPECT_EQ(xupbstem(cd), 1u);
    EXPECT_EQ(xdnbstem(cd), 1u);

    // On the system's first staff an up-stem note has no staff above.
    Node top = note(2, 3, 1, 0, 0);
    set_xbstem(top, 1);
    chord({}, {top}, 0);
    placecd(top, 0, 0);
    EXPECT_EQ(xother_staff(next(top)), 0u);
    EXPECT_EQ(hdy(top), ymid(0) + 25);
}

TEST_F(Placecd, ACrossStaffNoteTakesTheClefOfTheChordSoundingWithIt)
{
    // Staff 0: the chord where its layer stands (bass clef), then one with
    // a treble clef. A note drawn there from staff 1 at time 16384 takes
    // the second chord's clef when that one sounds within 50 ticks of it.
    const struct {
        int32_t apart;
        int clef;
    } cases[] = {{0, TREBLE_CLEF}, {50, TREBLE_CLEF}, {-50, TREBLE_CLEF}, {51, BASS_CLEF}, {-51, BASS_CLEF}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.apart);
        Node here = note(2, 3, 0, 0, 0), after = note(3, 3, 0, 0, 0);
        StaffChain(0, 0).chord({here}).chord({after});
        set_xcdclef(next(next(here)), BASS_CLEF);
        set_xcdclef(next(next(after)), TREBLE_CLEF);
        set_xswholec(chord_cd2(after), uint32_t(16384 + c.apart));
        staff_data[0].pcur[0] = here;
        Node u = note(1, 3, 3);
        set_xbstem(u, 1);
        chord({}, {u});
        set_xswholec(chord_cd2(u), 16384);
        placecd(u, 1, 0);
        EXPECT_EQ(hdy(u), ymid(0) + 25 * 33 + clef_yoffset(c.clef, u, 0));
    }
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(Placecd, LeftEdgeWithAccidentals)
{
    // A quarter with a sharp: its accidental's left edge A = X - sharp
    // width - 124; then A += 260 - 569 (a normal chord) and the left edge
    // becomes A, or with 564 changed X - 564 x (X - A), truncated.
    const int a = X - P(PARAM_SHARP_WIDTH) - P(PARAM_SPACE_LEFT_BETWEEN_ACC) +
                  P(PARAM_MIN_SPACE_BETWEEN_NORMAL_NOTE_NEXT) - P(PARAM_MIN_SPACE_BETWEEN_NORMAL_NOTE_NOTE);
    // A grace chord measures its accidental at cue size.
    const int g = X - param_array[PARAM_SHARP_WIDTH].cue.i - param_array[PARAM_SPACE_LEFT_BETWEEN_ACC].cue.i +
                  P(PARAM_MIN_SPACE_BETWEEN_GRACE_NOTE_NEXT_CHORD) - P(PARAM_MIN_SPACE_BETWEEN_GRACE_NOTE_NEXT_NOTE);
    ASSERT_LT(a, X);
    struct Case {
        const char *name;
        bool accidental, grace, changed;
        int amove, expected;
    } cases[] = {
        {"no accidental", false, false, false, 0, X},
        {"sharp", true, false, false, 0, a},
        {"grace chord", true, true, false, 0, g},
        // An AMOVE makes X - A = 71: X - 35.5 truncates to X - 36.
        {"multiplier 0.5", true, false, true, (X - a) - 71, X - 36},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        param_array[PARAM_MULT_EXTRA_SPACE_BETWEEN].changed = c.changed;
        param_put_float(param_array[PARAM_MULT_EXTRA_SPACE_BETWEEN].normal, 0.5f);
        const int v = add_voice();
        if (c.amove)
            piece[v].node(AMOVE).with([&](Node m) { set_xaccmove(m, c.amove); });
        Node n = note(v, 3, 0, c.accidental ? 4 : 0);
        if (c.grace)
            set_xgrace(n, 1);
        chord({}, {n});
        EXPECT_EQ(placecd(n, 1, 0), c.expected);
    }
    param_array[PARAM_MULT_EXTRA_SPACE_BETWEEN].changed = 0;
}

TEST_F(Placecd, InconsistentChordsAreReportedAndStillPlaced)
{
    // A stem group mixing durations (a rest among them is exempt).
    Node q = note(0, 3, 0), h = note(0, 2, 4), r = rest(1, 4);
    chord({}, {r, q, h});
    EXPECT_EQ(placecd(r, 1, 0), X);
    EXPECT_TRUE(reports.contains("placecd note length error; noteptr"));
    EXPECT_EQ(hdx(h), X);

    // Up-stem notes before down-stem ones: reported; the groups are placed
    // apart but never shifted.
    reports.reports.clear();
    Node u = note(2, 3, 0), d = note(3, 2, 0);
    chord({}, {u, d});
    set_xstmdir(next(d), STEM_DOWN);
    EXPECT_EQ(placecd(u, 1, 0), X);
    EXPECT_TRUE(reports.contains("bad chord stdirs in placecd"));
    EXPECT_EQ(hdx(u), X);
    EXPECT_EQ(hdx(d), X);
}

} // namespace

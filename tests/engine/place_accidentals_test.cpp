// Accidental columns of chords built in code. Heads stand at X; an
// accidental's offset is (X - its left x) / 5. With the defaults: line
// distance 50, so sep = 3 x 50 = 150, full = 2.2 x 50 = 110, part = 1.6 x
// 50 = 80.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/print_geometry.h"
#include "params/param_numbers.h"
#include "placement_fixture.h"
#include "support/internal_reports.h"

namespace {

using PlaceAccidentals = PlacementTest;

constexpr int DFLAT = 1, FLAT = 2, NATURAL = 3, SHARP = 4, DSHARP = 5;

int width(int code)
{
    static const int16_t p[] = {0, PARAM_DOUBLE_FLAT_WIDTH, PARAM_FLAT_WIDTH, PARAM_NATURAL_WIDTH, PARAM_SHARP_WIDTH,
                                PARAM_DOUBLE_SHARP_WIDTH};
    return param_array[p[code]].normal.i;
}

TEST_F(PlaceAccidentals, TwoAccidentalsShareAColumnOrNot)
{
    // The upper accidental takes column 0 at X - its width - 124; the lower
    // one joins it, or goes to column 1, which clears column 0 by 123 and
    // its own width, or by 123 + 10 less its width where a flat-like shape
    // tucks under (dy >= part), or under a natural (dy >= full).
    const int gap = P(PARAM_X_SPACE_LEFT_BETWEEN), room = P(PARAM_SPACE_LEFT_BETWEEN_ACC);
    struct Case {
        const char *name;
        int steps, hi, lo; // lower note `steps` staff steps (25 each) below
        bool same_column;
        int tuck; // column 1 left of column 0 by: 0 its width + 123, 1 123 + 10, 2 123 + 10 - natural + its width
        float full = 2.2f, part = 1.6f; // the two overlap distances, in spaces
    } cases[] = {
        {"sharps three spaces apart", 6, SHARP, SHARP, true, 0},
        {"sharps a sixth apart", 5, SHARP, SHARP, false, 0},
        {"flat over sharp, a sixth (>= full)", 5, FLAT, SHARP, true, 0},
        {"flat over sharp, a fifth (< full)", 4, FLAT, SHARP, false, 0},
        {"flat over double sharp, a fifth (>= part)", 4, FLAT, DSHARP, true, 0},
        {"double flat over double sharp, a fourth (< part)", 3, DFLAT, DSHARP, false, 0},
        {"natural over natural, a sixth", 5, NATURAL, NATURAL, true, 0},
        {"natural over sharp, a sixth", 5, NATURAL, SHARP, false, 0},
        {"unison, same accidental", 0, SHARP, SHARP, true, 0},
        {"unison, different accidentals", 0, FLAT, SHARP, false, 0},
        {"flat over natural, a fifth: tucks", 4, FLAT, NATURAL, false, 1},
        {"sharp over natural, a fifth: no tuck", 4, SHARP, NATURAL, false, 0},
        {"natural over flat, a fifth (< full): tucks", 4, NATURAL, FLAT, false, 1},
        // A double sharp above is flat-like: it shares at full, and what is
        // below tucks under it, but a sharp does not.
        {"double sharp over sharp, a sixth (>= full)", 5, DSHARP, SHARP, true, 0},
        {"double sharp over sharp, a fifth (< full)", 4, DSHARP, SHARP, false, 0},
        {"double sharp over flat, a fifth: tucks", 4, DSHARP, FLAT, false, 1},
        {"double sharp over double sharp, a fifth (>= part)", 4, DSHARP, DSHARP, true, 0},
        {"double sharp over double sharp, a fourth (< part)", 3, DSHARP, DSHARP, false, 0},
        {"flat over flat, a fifth: tucks", 4, FLAT, FLAT, false, 1},
        // The distances at their edges: 2 spaces is 100, the fifth exactly.
        {"flat over sharp, a fifth, full exactly 100", 4, FLAT, SHARP, true, 0, 2.0f},
        {"flat over sharp, a fifth, full 101", 4, FLAT, SHARP, false, 0, 2.02f},
        {"flat over double sharp, a fifth, part exactly 100", 4, FLAT, DSHARP, true, 0, 2.2f, 2.0f},
        {"flat over double sharp, a fifth, part 101", 4, FLAT, DSHARP, false, 0, 2.2f, 2.02f},
        {"flat over natural, a fifth, part 101: no tuck", 4, FLAT, NATURAL, false, 0, 2.2f, 2.02f},
        // Each distance read from its own parameter: swapped, these differ.
        {"flat over sharp, a fifth, full 1.6, partial 2.2", 4, FLAT, SHARP, true, 0, 1.6f, 2.2f},
        {"flat over double sharp, a fourth, full 1.5, partial 2.2", 3, FLAT, DSHARP, true, 0, 1.5f, 2.2f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        param_put_float(param_array[PARAM_FLAT_NO_OVERLAP_SPACES].normal, c.full);
        param_put_float(param_array[PARAM_FLAT_NATURAL_PARTIAL_OVERLAP].normal, c.part);
        Node hi = note(0, 3, 0, c.hi), lo = note(0, 3, -c.steps, c.lo);
        chord({}, {lo, hi});
        EXPECT_EQ(place_accidentals(lo, hi, 1, 0, false, false, 0) <= X, true);
        const int col0 = X - std::max(width(c.hi), c.same_column ? width(c.lo) : 0) - room;
        EXPECT_EQ(accx(hi), (X - col0) / 5);
        if (c.same_column) {
            EXPECT_EQ(accx(lo), (X - col0) / 5);
            continue;
        }
        const int col1 = c.tuck ? col0 - gap - 10 : col0 - gap - width(c.lo);
        EXPECT_EQ(accx(lo), (X - col1) / 5);
    }
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(PlaceAccidentals, ALaterColumnClearsTheFurthestOfItsNeighbours)
{
    // A natural at step 6, a flat at step 2, a sharp at step 0. The natural
    // and the sharp stand 150 apart, exactly sep: they share column 0,
    // which clears the wider of them. The flat is within sep of both and
    // fits beside neither (under a natural 100 < full 110; over a sharp):
    // column 1. Under the natural alone it would tuck (100 >= part 80),
    // 123 + 10 left of column 0; the sharp 50 below lets no shape tuck, so
    // it clears its own width and 123. Of the two candidates the column
    // takes the one further left.
    const int gap = P(PARAM_X_SPACE_LEFT_BETWEEN), room = P(PARAM_SPACE_LEFT_BETWEEN_ACC);
    Node low = note(0, 3, 0, SHARP), mid = note(0, 3, 2, FLAT), top = note(0, 3, 6, NATURAL);
    chord({}, {low, mid, top});
    place_accidentals(low, top, 1, 0, false, false, 0);
    const int col0 = X - std::max(width(SHARP), width(NATURAL)) - room;
    EXPECT_EQ(accx(top), (X - col0) / 5);
    EXPECT_EQ(accx(low), (X - col0) / 5);
    EXPECT_EQ(accx(mid), (X - (col0 - gap - width(FLAT))) / 5);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(PlaceAccidentals, TuckUnderANaturalWhereFullIsBelowPart)
{
    // Only when the full distance is below the partial one can a natural
    // or flat land a column left of a natural it clears by full: a sharp
    // at step 4, a natural at step 1 whose head stands right (an up-stem
    // second) and a natural at step 0 waiting for it. Column 0 the sharp,
    // column 1 the upper natural (a sharp above: no tuck), column 2 the
    // lower natural, 25 below it: full is 25 here, so it tucks by 123 + 10.
    param_put_float(param_array[PARAM_FLAT_NO_OVERLAP_SPACES].normal, 0.5f);
    param_put_float(param_array[PARAM_FLAT_NATURAL_PARTIAL_OVERLAP].normal, 2.2f);
    const int gap = P(PARAM_X_SPACE_LEFT_BETWEEN), room = P(PARAM_SPACE_LEFT_BETWEEN_ACC);
    Node low = note(0, 3, 0, NATURAL), mid = note(0, 3, 1, NATURAL), top = note(0, 3, 4, SHARP);
    chord({}, {low, mid, top});
    set_xhdx(next(mid), X + 70);
    place_accidentals(low, top, 1, 0, false, false, 0);
    const int col0 = X - width(SHARP) - room, col1 = col0 - gap - width(NATURAL), col2 = col1 - gap - 10;
    EXPECT_EQ(accx(top), (X - col0) / 5);
    EXPECT_EQ(accx(mid), (X + 70 - col1) / 5);
    EXPECT_EQ(accx(low), (X - col2) / 5);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(PlaceAccidentals, FifteenColumnsThenAnError)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    // Sixteen sharps, each within sep of every other: one per pass, so
    // columns 0..14 fill and one accidental is left over. It is reported
    // once and stays unplaced (255); every other gets its offset, column c
    // at (sharp + 124 + c x (123 + sharp)) / 5.
    std::vector<Node> notes;
    for (int i = 0; i < 16; ++i) {
        Node n = note(i, 3, 0, SHARP);
        set_xhdy(next(n), MID + 9 * i);
        set_xmod7(n, 30 + 3 * i); // never one step apart
        notes.push_back(n);
    }
    StaffChain(1, 0).chord(notes, STEM_UP);
    int16_t left = place_accidentals(notes.front(), notes.back(), 1, 0, false, false, 0);

    const int w = width(SHARP), step = P(PARAM_X_SPACE_LEFT_BETWEEN) + w, room = P(PARAM_SPACE_LEFT_BETWEEN_ACC);
    std::set<int> want, got;
    for (int c = 0; c <= 14; ++c)
        want.insert((w + room + c * step) / 5);
    int unplaced = 0;
    for (Node n : notes)
        if (accx(n) == 255)
            ++unplaced;
        else
            got.insert(accx(n));
    EXPECT_EQ(unplaced, 1);
    EXPECT_EQ(got, want);
    EXPECT_EQ(left, X - w - room - 14 * step);
    int errors = int(std::count_if(reports.reports.begin(), reports.reports.end(),
                                   [](const Report &r) { return r.message == "Accidental placement error."; }));
    EXPECT_EQ(errors, 1);
}

TEST_F(PlaceAccidentals, AdjustmentsAndTheOffsetByte)
{
    // An AMOVE moves the accidental; layer_move pulls it the other way. The
    // offset byte holds 0..254: outside it is pinned, without an alert, for
    // a drag kept while the chord changes can take it there.
    const int base = P(PARAM_SHARP_WIDTH) + P(PARAM_SPACE_LEFT_BETWEEN_ACC); // X - column 0
    struct Case {
        const char *name;
        int amove, offset;
    } cases[] = {
        {"none", 0, base / 5},
        {"20 further left", -20, (base + 20) / 5},
        {"right of its head", base + 40, 0},
        {"far left", -2000, 254},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reports.reports.clear();
        begin_system_reports(); // reported once per system
        int v = add_voice();
        if (c.amove)
            piece[v].node(AMOVE).with([&](Node m) { set_xaccmove(m, c.amove); });
        Node n = note(v, 3, 0, SHARP);
        chord({}, {n});
        place_accidentals(n, n, 1, 0, false, false, 0);
        EXPECT_EQ(accx(n), c.offset);
        EXPECT_TRUE(reports.reports.empty());
    }
}

TEST_F(PlaceAccidentals, ChordShapesMoveColumnZero)
{
    // Column 0 also clears a down-stem cluster (a head width) and half the
    // shift of touching groups.
    const int base = P(PARAM_SHARP_WIDTH) + P(PARAM_SPACE_LEFT_BETWEEN_ACC);
    const int head = P(PARAM_HALF_QUARTER_NOTE_HEAD_WIDTH);
    Node n = note(0, 3, 0, SHARP);
    chord({n}, {});
    place_accidentals(n, n, 1, 0, false, true, 0);
    EXPECT_EQ(accx(n), (base + head) / 5);
    place_accidentals(n, n, 1, 0, true, false, -80);
    EXPECT_EQ(accx(n), (base + 40) / 5);

    // A tablature staff places nothing.
    Node t = note(1, 3, 0, SHARP);
    chord({}, {t});
    set_xtabtyp(next(t), 1);
    set_xaccx(next(t), 7);
    EXPECT_EQ(place_accidentals(t, t, 1, 0, false, false, 0), X);
    EXPECT_EQ(accx(t), 7);
}

TEST_F(PlaceAccidentals, OffsetsCountFromEachHead)
{
    // A second in an up-stem cluster, both flats: the upper head stands
    // right of the stem (+70). Column 0 (the upper flat) at X - flat - 124,
    // column 1 (the lower one, 25 below: no overlap rule applies) a flat
    // and 123 further left; each offset counts from its own head.
    const int flat = P(PARAM_FLAT_WIDTH), room = P(PARAM_SPACE_LEFT_BETWEEN_ACC), gap = P(PARAM_X_SPACE_LEFT_BETWEEN);
    Node lo = note(0, 3, 0, FLAT), hi = note(0, 3, 1, FLAT);
    chord({}, {lo, hi});
    set_xhdx(next(hi), X + 70);
    set_xhdx(next(lo), X);
    place_accidentals(lo, hi, 1, 0, false, false, 0);
    EXPECT_EQ(accx(hi), (70 + flat + room) / 5);
    EXPECT_EQ(accx(lo), (flat + room + gap + flat) / 5);
}

} // namespace

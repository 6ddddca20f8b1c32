#include <gtest/gtest.h>

#include "model/fields.h"
#include "model/lists.h"
#include "params/note_symbols.h"
#include "support/pool_fixture.h"

using NoteSymbols = PoolTest;

namespace {
// A NOTE followed by its NTDATA, as the formatter leaves them.
Node placed_note(int lgval, int shape, int acc, int stmdir)
{
    Node n = newOrlan(NOTE, 0), d = newOrlan(NTDATA, 0);
    insertvc(d, n);
    set_xlgval(n, uint32_t(lgval));
    set_xnotehead(n, uint32_t(shape));
    set_xacc(n, uint32_t(acc));
    set_xstmdir(d, uint32_t(stmdir));
    return n;
}
} // namespace

TEST_F(NoteSymbols, RestsByModeAndDuration)
{
    Node r = placed_note(5, 0, 0, 3);
    set_xrest(r, 1);
    set_xdots(r, 1);
    EXPECT_EQ(note_symbol_param(r, false), 55);
    set_xscrrestchar(next(r), 2);
    EXPECT_EQ(note_symbol_param(r, true), 30);
    EXPECT_EQ(note_symbol_param(r, false), 55);
    set_xrestchar(next(r), 1);
    EXPECT_EQ(note_symbol_param(r, false), 51);
    set_xrestchar(next(r), 3);
    EXPECT_EQ(note_symbol_param(r, false), 0);
    set_xnotehead(r, 7);
    EXPECT_EQ(note_symbol_param(r, false), 81);
}

TEST_F(NoteSymbols, HeadsByShape)
{
    struct Case {
        int lgval, shape, acc, stmdir, param;
    } cases[] = {
        {0, 0, 3, 2, 371}, {1, 0, 3, 2, 71},  {2, 0, 3, 2, 72},  {6, 0, 3, 2, 73},
        {9, 0, 3, 2, 0},   {2, 1, 3, 2, 75},  {4, 1, 3, 2, 76},  {2, 2, 3, 2, 77},
        {2, 7, 3, 2, 82},  {1, 8, 3, 2, 336}, {0, 8, 3, 2, 385}, {2, 9, 4, 2, 687},
        {2, 9, 3, 2, 72},  {2, 9, 2, 1, 702}, {3, 9, 2, 2, 701}, {3, 9, 4, 1, 679},
    };
    for (const Case &c : cases)
        EXPECT_EQ(note_symbol_param(placed_note(c.lgval, c.shape, c.acc, c.stmdir), false), c.param)
            << "lgval " << c.lgval << " shape " << c.shape << " acc " << c.acc;
    EXPECT_EQ(xnotehead_to_char(9, 2, NIL), 72);
    EXPECT_EQ(xnotehead_to_char(12, 2, NIL), 0);
    EXPECT_TRUE(reports.contains("Bad parameter for xnotehead_to_char()"));
}

TEST_F(NoteSymbols, PercussionQuarterOnATabStaff)
{
    Node n = placed_note(3, 1, 3, 2);
    set_xtabtyp(next(n), 1);
    EXPECT_EQ(note_symbol_param(n, false), 653);
    Node h = placed_note(2, 1, 3, 2);
    set_xtabtyp(next(h), 2);
    EXPECT_EQ(note_symbol_param(h, false), 75);
}

TEST_F(NoteSymbols, StemOffsets)
{
    EXPECT_EQ(stem_offset_param(placed_note(3, 0, 3, 2), 1), 142);
    EXPECT_EQ(stem_offset_param(placed_note(3, 4, 3, 2), 2), 162);
    EXPECT_EQ(stem_offset_param(placed_note(0, 9, 2, 2), 1), 689);
    EXPECT_EQ(stem_offset_param(placed_note(2, 9, 4, 2), 2), 699);
    EXPECT_EQ(stem_offset_param(placed_note(4, 9, 2, 2), 1), 692);
    EXPECT_EQ(stem_offset_param(placed_note(4, 9, 3, 2), 1), 151);
}

TEST_F(NoteSymbols, TwoNoteTremoloShowsTheValueItsTupletStandsFor)
{
    // 2 in the time of N = m x 2^k: m 1 shows value - (k - 2), m 3 shows
    // value - (k - 1) with a dot more. A result outside whole .. eighth, a
    // third dot, another m or another tuplet shows the note as it is.
    struct Case {
        int lgval, tupl, intimeof, dots;
        bool shown;
        int value, shown_dots;
    } cases[] = {
        {4, 2, 2, 0, false, 0, 0}, {4, 2, 3, 0, false, 0, 0}, {4, 2, 4, 0, true, 4, 0},
        {4, 2, 6, 0, true, 4, 1},  {4, 2, 8, 0, true, 3, 0},  {4, 2, 12, 0, true, 3, 1},
        {5, 2, 2, 0, false, 0, 0}, {5, 2, 4, 0, false, 0, 0}, {5, 2, 8, 0, true, 4, 0},
        {5, 2, 12, 0, true, 4, 1}, {5, 2, 16, 0, true, 3, 0}, {6, 2, 8, 0, false, 0, 0},
        {6, 2, 12, 0, false, 0, 0}, {6, 2, 32, 0, true, 3, 0}, {6, 2, 64, 0, true, 2, 0},
        {6, 2, 128, 0, true, 1, 0}, {4, 2, 64, 0, false, 0, 0}, // past the whole note
        {4, 2, 6, 1, true, 4, 2},    // the m = 3 dot on a dotted note
        {4, 2, 6, 2, false, 0, 0},   // three dots
        {4, 2, 10, 0, false, 0, 0},  // m = 5
        {4, 2, 0, 0, false, 0, 0},   // no N
        {4, 3, 8, 0, false, 0, 0},   // not a pair
        {3, 2, 8, 0, false, 0, 0},   // a quarter has no strokes to stand for
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "lgval " << c.lgval << " " << c.tupl << ":" << c.intimeof << " dots "
                                        << c.dots);
        Node n = placed_note(c.lgval, 0, 3, 2);
        set_xtupl(n, uint32_t(c.tupl));
        set_xintimeof(n, uint32_t(c.intimeof));
        set_xdots(n, uint32_t(c.dots));
        int value = -1, dots = -1;
        EXPECT_EQ(tremolo_display_value(n, &value, &dots), c.shown);
        if (c.shown) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(dots, c.shown_dots);
        }
        // Only a tremolo-beam note is drawn as its display value.
        EXPECT_EQ(shown_value(n), c.lgval);
        set_xtrembeam(n, 1);
        EXPECT_EQ(shown_value(n), c.shown ? c.value : c.lgval);
        EXPECT_EQ(shown_dots(n), c.shown ? c.shown_dots : c.dots);
    }
}

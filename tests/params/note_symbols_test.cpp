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

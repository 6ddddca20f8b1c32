// Symbol and staff metrics. Every number parameter holds its own number
// (cue values the number + 1000), so each expectation names the parameter
// a function must read.
#include "params/symbol_metrics.h"

#include "documents/header.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/view_state.h"
#include "params/param_table.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

namespace {

class SymbolMetrics : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        header_defaults();
        param_table_init(ParamTableInputs{});
        for (Node &p : param_chain)
            p = NIL;
        clear_layout_records();
        for (int16_t n = 1; n <= PARAM_MAX; ++n) {
            ParamEntry &e = param_array[n];
            if (e.type == PARAM_INT || e.type == PARAM_INT_PAIR || e.type == PARAM_COORD ||
                e.type == PARAM_COORD_PAIR) {
                e.normal.i = n;
                e.cue.i = int16_t(n + 1000);
            }
        }
    }
    // A note or rest followed by its NTDATA.
    Node placed(int lgval, bool rest = false)
    {
        Node n = newOrlan(NOTE, 0), d = newOrlan(NTDATA, 0);
        insertvc(d, n);
        set_xlgval(n, uint32_t(lgval));
        set_xrest(n, rest);
        return n;
    }
};

TEST_F(SymbolMetrics, RestsByModeAndDuration)
{
    // Mode 0 by duration code; whole-bar mode (1) changes only the width
    // (to the whole rest's); multi-rest mode (2) has its own three. Code 9
    // has no glyph, so nothing to measure.
    struct Case {
        int lgval, descent, ascent, width;
    } by_duration[] = {
        {0, 374, 375, 376}, {1, 231, 239, 248}, {2, 232, 240, 351}, {3, 233, 241, 352}, {4, 234, 242, 353},
        {5, 235, 243, 354}, {6, 236, 244, 355}, {7, 237, 245, 356}, {8, 238, 246, 357}, {9, 0, 0, 0},
    };
    for (const Case &c : by_duration) {
        Node r = placed(c.lgval, true);
        Node d = next(r);
        for (bool screen : {false, true}) {
            SCOPED_TRACE(testing::Message() << "code " << c.lgval << (screen ? " screen" : " print"));
            // The other mode field says multi-rest: only the asked one counts.
            set_xrestchar(d, screen ? 2 : 0);
            set_xscrrestchar(d, screen ? 0 : 2);
            EXPECT_EQ(rest_descend_size(r, screen), c.descent);
            EXPECT_EQ(rest_ascend_size(r, screen), c.ascent);
            EXPECT_EQ(rest_width(r, screen), c.width);
            (screen ? set_xscrrestchar : set_xrestchar)(d, 1);
            EXPECT_EQ(rest_descend_size(r, screen), c.descent);
            EXPECT_EQ(rest_width(r, screen), 248);
            (screen ? set_xscrrestchar : set_xrestchar)(d, 2);
            EXPECT_EQ(rest_descend_size(r, screen), 229);
            EXPECT_EQ(rest_ascend_size(r, screen), 230);
            EXPECT_EQ(rest_width(r, screen), 247);
        }
    }
    EXPECT_EQ(rest_descend_size(NIL, false), 233);
    EXPECT_TRUE(reports.reports.empty());
    EXPECT_EQ(rest_ascend_size(NIL, false), 0);
    EXPECT_TRUE(reports.contains("NIL rest pointer in rest_ascend_size"));
}

TEST_F(SymbolMetrics, AccidentalWidths)
{
    Node n = placed(3);
    const int expected[] = {0, 254, 255, 256, 257, 258};
    for (int code = 0; code <= 5; ++code)
        EXPECT_EQ(accidental_width(n, nullptr, code, NIL), expected[code]) << "code " << code;
    // A special-accidental node sums its codes, whatever the note's own.
    Node spacc = newOrlan(SPACC, 0);
    set_xnumspacc(spacc, 2);
    set_xspacc(spacc, 0, 2);
    set_xspacc(spacc, 1, 4);
    EXPECT_EQ(accidental_width(n, nullptr, 5, spacc), 255 + 257);
}

TEST_F(SymbolMetrics, HeadWidthsAndOffsets)
{
    struct Case {
        int lgval;
        bool widest;
        int width;
    } heads[] = {{0, false, 369}, {1, true, 414}, {1, false, 175}, {3, false, 174}, {2, true, 174}};
    for (const Case &c : heads)
        EXPECT_EQ(hdw(placed(c.lgval), c.widest), c.width) << "code " << c.lgval << " widest " << c.widest;
    Node cue = placed(3);
    set_xcue(cue, 1);
    EXPECT_EQ(hdw(cue, false), 1174);
    // Without its NTDATA the note cannot be measured: the quarter head.
    Node bare = newOrlan(NOTE, 0);
    EXPECT_EQ(hdw(bare, false), 174);
    EXPECT_TRUE(reports.contains("Bad call to hdw!"));

    // Beamed: 334 plus 127 per beam beyond the first (a 16th has two, so
    // one more); unbeamed: 332 without a flag, 333 with one.
    EXPECT_EQ(tremolo_yoffset(placed(5), true), 334 + 254);
    EXPECT_EQ(tremolo_yoffset(placed(3), true), 334);
    EXPECT_EQ(tremolo_yoffset(placed(3), false), 332);
    EXPECT_EQ(tremolo_yoffset(placed(4), false), 333);

    Node n = placed(3);
    EXPECT_EQ(slur_end_xoffset(n, true, SIDE_ABOVE), 224);
    EXPECT_EQ(slur_end_xoffset(n, false, SIDE_ABOVE), 225);
    EXPECT_EQ(slur_end_xoffset(n, true, 1), 226);
    EXPECT_EQ(slur_end_xoffset(n, false, 1), 227);
    EXPECT_EQ(tuplet_number_xoffset(n, SIDE_ABOVE, true), 265);
    EXPECT_EQ(tuplet_number_xoffset(n, 1, true), 266);
    EXPECT_EQ(tuplet_number_xoffset(n, SIDE_ABOVE, false), 267);
    EXPECT_EQ(tuplet_number_xoffset(n, 1, false), 267);
}

TEST_F(SymbolMetrics, KeySignatureRoom)
{
    // A key signature without accidentals leaves no room; one with
    // accidentals, or none given, the parameter's.
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice().key({}).key({3, 4});
    Node empty = back(v.last()), sharps = v.last();
    EXPECT_EQ(keysig_space_after(empty, nullptr), 0);
    EXPECT_EQ(keysig_space_after(sharps, nullptr), 264);
    EXPECT_EQ(keysig_space_after(NIL, nullptr), 264);
}

TEST_F(SymbolMetrics, SlurEndsClearTheChord)
{
    // A staff chord of two stem groups: down-stem heads at y 100 and 140,
    // up-stem heads at 180 and 220. Above: the top head + head height 141
    // + clearance 222; below: the bottom head - 222; both less the amount.
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice().note(3).chord(3).chord(3).chord(3);
    StaffChain chain(0, 0);
    chain.chord({v.notes[0], v.notes[1], v.notes[2], v.notes[3]}, 1);
    set_xstmdir(next(v.notes[2]), 2);
    set_xstmdir(next(v.notes[3]), 2);
    const int16_t ys[] = {100, 140, 180, 220};
    for (int i = 0; i < 4; ++i)
        set_xhdy(next(v.notes[i]), ys[i]);
    for (Node n : v.notes) {
        EXPECT_EQ(slur_end_y(n, SIDE_ABOVE, 5), 220 + 141 + 222 - 5);
        EXPECT_EQ(slur_end_y(n, 1, 5), 100 - 222 - 5);
    }
}

TEST_F(SymbolMetrics, SystemEndsByPlaceInPiece)
{
    // Three systems; margins 18/20/22/24 of the options record are 100,
    // 300, 200, 400; the offscreen page is 624 pixels wide at scale 10.
    set_option_word(current_context, 18, 100);
    set_option_word(current_context, 20, 300);
    set_option_word(current_context, 22, 200);
    set_option_word(current_context, 24, 400);
    screen_scale = 10;
    page_pixels.width = 624;
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice().note(3).system().note(3).system().note(3);
    struct Case {
        const char *name;
        int left, right;
    } systems[] = {
        {"first", 300 + 250, 6240 - 200 - 251},
        {"middle", 100 + 250, 6240 - 200 - 251},
        {"last", 100 + 250, 6240 - 400 - 251},
    };
    for (int i = 0; i < 3; ++i) {
        StaffChain chain(0, 0);
        chain.chord({v.notes[size_t(i)]});
        EXPECT_EQ(system_left_x(0), systems[i].left) << systems[i].name;
        EXPECT_EQ(system_right_x(0), systems[i].right) << systems[i].name;
    }
    // The line end follows the current scale, not the start-up one.
    screen_scale = 5;
    EXPECT_EQ(system_right_x(0), 3120 - 400 - 251);
    screen_scale = 10;
    page_pixels = {};
}

} // namespace

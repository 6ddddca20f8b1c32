// The y of rests in staff chords built in code. The middle line is at MID
// (1000) on staff 1; o = 190 (3) staff spaces = 150.
#include <gtest/gtest.h>

#include "params/param_numbers.h"
#include "placement_fixture.h"

namespace {

using PlaceRests = PlacementTest;

TEST_F(PlaceRests, RestsOfTwoVoicesAndAlone)
{
    const int o = P(PARAM_STAFF_SPACES_OFFSET_RESTS) * SP;
    // A rest alone: the middle line, unless the chord has opposite stems,
    // then o up with an up stem and o down otherwise.
    struct Single {
        bool oppos;
        int dir, y;
    } singles[] = {{false, STEM_UP, MID}, {true, STEM_UP, MID + o}, {true, STEM_DOWN, MID - o}};
    for (const Single &c : singles) {
        Node r = rest(add_voice(), 3);
        chord({}, {r});
        set_xstmdir(next(r), uint32_t(c.dir));
        set_xoppos(next(next(r)), c.oppos);
        place_rests(r, r, 1);
        EXPECT_EQ(hdy(r), c.y) << c.oppos << " " << c.dir;
    }
    // Two rests: together on the middle line when alike and free to go,
    // else split o down and o up.
    struct Pair {
        const char *name;
        int lgval2, dots2, dir1;
        bool together;
    } pairs[] = {
        {"alike", 3, 0, 3, true},
        {"another value", 2, 0, 3, false},
        {"dotted", 3, 1, 3, false},
        {"a direction of its own", 3, 0, 1, false},
    };
    for (const Pair &c : pairs) {
        SCOPED_TRACE(c.name);
        Node a = rest(add_voice(), 3), b = rest(add_voice(), c.lgval2);
        set_xdots(b, uint32_t(c.dots2));
        set_xdir(a, uint32_t(c.dir1));
        chord({a}, {b});
        place_rests(a, b, 1);
        EXPECT_EQ(hdy(a), c.together ? MID : MID - o);
        EXPECT_EQ(hdy(b), c.together ? MID : MID + o);
    }
}

TEST_F(PlaceRests, RestsClearTheNotesTheyStandWith)
{
    const int o = P(PARAM_STAFF_SPACES_OFFSET_RESTS) * SP;
    const int height = P(PARAM_NOTE_HEAD_HEIGHT), room = P(PARAM_MIN_SPACE_LEFT_BETWEEN);
    const int descent = P(PARAM_AMOUNT_QUARTER_REST_DESCENDS), ascent = P(PARAM_AMOUNT_QUARTER_REST_ASCENDS);
    // A rest above a note: y0 = head + 141 + 302 + the rest's descent; at
    // least MID + o, else y0 rounded down to a whole staff space from MID.
    for (int step : {-4, 6}) {
        Node n = note(add_voice(), 3, step), r = rest(add_voice(), 3);
        chord({n}, {r});
        place_rests(n, r, 1);
        const int y0 = MID + 25 * step + height + room + descent;
        EXPECT_EQ(hdy(r), y0 < MID + o ? MID + o : MID + SP * ((y0 - MID) / SP)) << step;
    }
    // A rest below: y0 = head - 302 - ascent; at most MID - o.
    for (int step : {4, -6}) {
        Node r = rest(add_voice(), 3), n = note(add_voice(), 3, step);
        chord({r}, {n});
        place_rests(r, n, 1);
        const int y0 = MID + 25 * step - room - ascent;
        EXPECT_EQ(hdy(r), MID - o < y0 ? MID - o : MID - SP * ((MID - y0) / SP)) << step;
    }
}

TEST_F(PlaceRests, AdjustmentsByShapeStaffAndUser)
{
    // Each adjustment on a rest at the middle line, from the start of the
    // rest's y.
    struct Case {
        const char *name;
        int lgval, restchar;
        bool cue;
        int lines, rmove, y;
    } cases[] = {
        {"quarter", 3, 0, false, 5, 0, MID},
        {"cue whole rest rises", 1, 0, true, 5, 0, MID + SP - 30},
        {"cue quarter does not", 3, 0, true, 5, 0, MID},
        {"whole-bar glyph on one line drops", 3, 1, false, 1, 0, MID - SP},
        {"whole on one line drops", 1, 0, false, 1, 0, MID - SP},
        {"half on one line stays", 2, 0, false, 1, 0, MID},
        {"RMOVE of -2 spaces", 3, 0, false, 5, -2, MID - 2 * SP},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        staff_data[1].nlines = int16_t(c.lines);
        int v = add_voice();
        if (c.rmove)
            piece[v].node(RMOVE).with([&](Node m) { set_xrestmove(m, c.rmove); });
        Node r = rest(v, c.lgval);
        set_xcue(r, c.cue);
        chord({}, {r});
        set_xrestchar(next(r), uint32_t(c.restchar));
        place_rests(r, r, 1);
        EXPECT_EQ(hdy(r), c.y);
    }
}

TEST_F(PlaceRests, PianoTablatureRestsSitOnAKeyLine)
{
    // Five lines, no shift: the middle line is pitch 68 (a line) at MID,
    // pitch 70 a line one space above, 69 between them has none, 73 the
    // next line two spaces above 70. A rest
    // goes to the line at or below it; a whole rest hangs a space below
    // the line at or below its y + one space.
    staff_data[1].stype = 3;
    struct Case {
        int lgval, y, want;
    } cases[] = {{3, MID + 10, MID}, {3, MID + 49, MID}, {3, MID + 50, MID + SP}, {1, MID + 10, MID}, {1, MID + 60, MID},
                     {1, MID + 100, MID + 2 * SP}};
    for (const Case &c : cases) {
        Node r = rest(add_voice(), c.lgval);
        chord({}, {r});
        set_xhdy(next(r), c.y);
        rest_y_adjust(r, 1);
        EXPECT_EQ(hdy(r), c.want) << c.lgval << " at " << c.y;
    }
}

} // namespace

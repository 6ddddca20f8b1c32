// The push a chord gets from chords of other layers in its column: reaches
// in staff steps, a stem adding 8 steps on its side.
#include <gtest/gtest.h>

#include "params/param_numbers.h"
#include "placement_fixture.h"

namespace {

using LayerMove = PlacementTest;

TEST_F(LayerMove, CollidingLayersOfTheSameColumn)
{
    // The distance comes from the parameter table and not from a literal, so the cases hold
    // whatever its value is; a value of 0 would make the colliding and the free cases look the
    // same.
    const int push = P(PARAM_X_OFFSET_CHORD_ALTERNATE);
    struct Note {
        int lgval, step, dir;
        bool nostem, rest;
        int column;
    };
    struct Case {
        const char *name;
        // The push is asked for mine only; other just stands in the way. In the first case other's
        // stem reaches from step 0 up to 8, and mine, a head at 10 with its stem down, reaches to
        // 2, so they overlap. With mine at 12 and its stem up, nothing comes down to 8.
        Note other, mine;
        int moved;
    } cases[] = {
        {"up stem reaches a head above", {3, 0, STEM_UP, false, false, 5}, {3, 10, STEM_DOWN, false, false, 5}, push},
        {"beyond the stem's reach", {3, 0, STEM_UP, false, false, 5}, {3, 12, STEM_UP, false, false, 5}, 0},
        {"wholes have no stem", {1, 0, STEM_UP, false, false, 5}, {1, 3, STEM_UP, false, false, 5}, 0},
        {"heads a step apart touch", {3, 0, STEM_UP, true, false, 5}, {1, 2, STEM_UP, false, false, 5}, push},
        {"down stem reaches below", {3, 0, STEM_DOWN, false, false, 5}, {3, -9, STEM_DOWN, false, false, 5}, push},
        {"another column", {3, 0, STEM_UP, false, false, 4}, {3, 1, STEM_UP, false, false, 5}, 0},
        {"a rest of the other layer", {3, 0, STEM_UP, false, true, 5}, {3, 1, STEM_UP, false, false, 5}, 0},
        {"a rest is never pushed", {3, 0, STEM_UP, false, false, 5}, {3, 1, STEM_UP, false, true, 5}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Node made[2];
        const Note *notes_of[2] = {&c.other, &c.mine};
        for (int layer = 0; layer < 2; ++layer) {
            const Note &s = *notes_of[layer];
            Node n = s.rest ? rest(add_voice(), s.lgval) : note(add_voice(), s.lgval, s.step);
            set_xmod7(n, 30 + s.step);
            set_xnostem(n, s.nostem);
            StaffChain(1, layer).chord({n}, s.dir);
            // The column is kept on the node three links after the note, so the chord must be in
            // its chain first.
            set_xchordNum(next(next(next(n))), s.column);
            made[layer] = n;
        }
        EXPECT_EQ(layer_move(made[1], 1, 1), c.moved);
        // With 0 as the last argument even a colliding pair gets no push.
        EXPECT_EQ(layer_move(made[1], 1, 0), 0);
    }
}

} // namespace

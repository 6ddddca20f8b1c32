#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "documents/header.h"
#include "editing/spelling.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "params/param_table.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

namespace {

class Spelling : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        param_table_init(ParamTableInputs{});
        for (int r = 0; r < TUNING_ROWS; ++r)
            for (int c = 0; c < TUNING_COLUMNS; ++c)
                set_tuning_cents(r, c, 0.0f);
        std::memset(key_spelling, 0, sizeof key_spelling);
    }
    void TearDown() override
    {
        for (int r = 0; r < TUNING_ROWS; ++r)
            for (int c = 0; c < TUNING_COLUMNS; ++c)
                set_tuning_cents(r, c, 0.0f);
        PoolTest::TearDown();
    }
};

uint16_t word(int semitone, int fraction) { return uint16_t(semitone * 256 + fraction); }

} // namespace

// Every spelling of every key, in the octave the key gives it, sounds that
// key, also on a transposing voice whose written key lies below 0.
TEST_F(Spelling, EverySpellingOfAKeySoundsThatKey)
{
    for (int t : {-14, 0, 7})
        for (int key = 0; key < 128; ++key)
            for (int j = 0; j < 3; ++j) {
                const int k = key - t;
                const KeySpelling &s = key_spellings[floor_mod(k, 12)][j];
                const int step = s.step + floor_div(k, 12) * 7;
                EXPECT_EQ(mod7_acc_to_semitone(int16_t(step), s.acc, int16_t(t)), key)
                    << "key " << key << " spelling " << j << " transposition " << t;
            }
    EXPECT_EQ(mod7_acc_to_semitone(35, 0, 0), 60) << "middle C without an accidental";
    EXPECT_EQ(mod7_acc_to_semitone(41, SHARP, 0), 72) << "B sharp above middle C";
}

// Pitches in two-hundredths of a semitone with the tuning table and the
// cents of special accidentals (479: -50, 480: +50 by default).
TEST_F(Spelling, PitchesTakeTheTuningAndTheSpecialAccidentals)
{
    set_tuning_cents(0, NATURAL, 10.0f); // C natural 10 cents sharp
    set_tuning_cents(0, SHARP, -5.0f);
    struct Case {
        const char *what;
        int16_t step, acc;
        std::vector<uint8_t> codes;
        int32_t expect;
    };
    const Case cases[] = {
        {"C natural", 35, NATURAL, {}, 60 * 200 + 20},
        {"C sharp", 35, SHARP, {}, 61 * 200 - 10},
        {"D, untuned", 36, 0, {}, 62 * 200},
        {"special only: the natural's tuning once", 35, 0, {6, 7}, 60 * 200 - 100 + 100 + 20},
        {"one special", 35, 0, {6}, 60 * 200 - 100 + 20},
        {"a standard code in the list", 35, 0, {SHARP, 6}, 60 * 200 + 200 - 10 - 100},
        // The ends of both code ranges: 1 and 5 are standard (double flat
        // and double sharp, untuned), 6..65 special. 64 is p537, -90 cents;
        // 65 is p538, 0 cents, and is no heading's number.
        {"the lowest standard code", 35, 0, {1}, 60 * 200 - 400},
        {"the highest standard code", 35, 0, {5}, 60 * 200 + 400},
        {"special code 64", 35, 0, {64}, 60 * 200 - 180 + 20},
        {"the last special code", 35, 0, {65}, 60 * 200 + 20},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compute_pitch(c.step, int16_t(c.codes.size()), c.acc, c.codes.data(), 0, NIL), c.expect)
            << c.what;
    EXPECT_TRUE(reports.reports.empty());

    // Codes beyond the parameters are skipped, with one report.
    const uint8_t bad[] = {0, 6, 66, 70, 90};
    EXPECT_EQ(compute_pitch(35, 5, 0, bad, 0, NIL), 60 * 200 - 100 + 20);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 4);
    EXPECT_TRUE(reports.contains("Special accidental code 0 is out of range and was ignored."));
    reports.reports.clear();

    EXPECT_EQ(pitch_word(60 * 200 + 190), word(60, 190));
    EXPECT_EQ(default_key_pitch(60), word(60, 20));
    EXPECT_EQ(default_key_pitch(61), word(60, 190)) << "C sharp 5 cents flat";
}

// A note plays its step and accidental, or the special accidentals of the
// SPACC before it, whose count is held to the 15 codes it can hold.
TEST_F(Spelling, ANotePlaysItsSpecialAccidentals)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3, 35).with([](Node n) { set_xacc(n, FLAT); });
    v.node(SPACC).with([](Node s) {
        set_xnumspacc(s, 200);
        for (int i = 0; i < xspacc_count; ++i)
            set_xspacc(s, i, i == 0 ? 7 : NATURAL);
    });
    v.note(3, 35);
    EXPECT_EQ(node_playback_pitch(v.notes[0], 0), word(59, 0));
    EXPECT_EQ(node_playback_pitch(v.notes[0], 2), word(61, 0)) << "transposed";
    EXPECT_EQ(node_playback_pitch(v.notes[1], 0), word(60, 100)) << "one +50 cents code and naturals";
    EXPECT_TRUE(reports.reports.empty());
}

// The spacing curve: widths by duration, the linear option, the three-entry
// cache, and the degenerate spacing factors.
#include <gtest/gtest.h>

#include "documents/header.h"
#include "engine/spacing.h"
#include "model/view_state.h"
#include "support/pool_fixture.h"

namespace {

class SpacingCurveTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        header_defaults();
    }
    void TearDown() override
    {
        set_option_word(current_context, OPT_LINEAR_SPACING, 0);
        PoolTest::TearDown();
    }
};

constexpr int32_t WHOLE = 65536;

TEST_F(SpacingCurveTest, WidthsAlongTheCurve)
{
    struct Case {
        double s;
        int16_t e;
        int32_t duration;
        int16_t width;
    } cases[] = {
        {0.5, 120, WHOLE / 8, 120}, {0.5, 120, WHOLE / 4, 194}, {0.5, 120, WHOLE / 2, 313},
        {0.5, 120, WHOLE, 507},     {0.5, 120, WHOLE / 16, 74}, {0.0, 120, WHOLE, 120},
        {0.0, 120, WHOLE / 64, 120}, {0.0, 90, 5461, 90},        {0.5, 120, 0, 0},
        {0.5, 120, -5, 0},
    };
    for (const Case &c : cases) {
        spacing_curve_init(c.s, c.e);
        EXPECT_EQ(deltax(c.duration), c.width) << "s " << c.s << " e " << c.e << " d " << c.duration;
    }
}

TEST_F(SpacingCurveTest, AnEighthGetsExactlyTheEighthWidthForAnyFactor)
{
    for (int i = 0; i < 100; ++i) {
        spacing_curve_init(i / 100.0, 120);
        EXPECT_EQ(deltax(WHOLE / 8), 120) << "s " << i / 100.0;
    }
}

TEST_F(SpacingCurveTest, LinearOptionGivesAWholeNote256Units)
{
    spacing_curve_init(0.5, 120);
    set_option_word(current_context, OPT_LINEAR_SPACING, 1);
    EXPECT_EQ(deltax(WHOLE / 4), 64);
    EXPECT_EQ(deltax(WHOLE), 256);
    EXPECT_EQ(deltax(300), 1);
}

TEST_F(SpacingCurveTest, CacheHoldsThreeWidthsAndStartsAtEntryOne)
{
    spacing_curve_init(0.25, 100);
    EXPECT_EQ(spacing_cache_index(), 0);
    int16_t quarter = deltax(WHOLE / 4);
    EXPECT_EQ(spacing_cache_index(), 1);
    EXPECT_EQ(spacing_cache_duration(1), WHOLE / 4);
    deltax(WHOLE / 4); // a hit stores nothing
    EXPECT_EQ(spacing_cache_index(), 1);
    deltax(WHOLE / 2);
    deltax(WHOLE);
    EXPECT_EQ(spacing_cache_index(), 0);
    EXPECT_EQ(spacing_cache_duration(0), WHOLE);
    deltax(WHOLE / 16); // replaces the quarter in entry 1
    EXPECT_EQ(spacing_cache_duration(1), WHOLE / 16);
    EXPECT_EQ(deltax(WHOLE / 4), quarter);

    // The same factors keep the cache; new ones empty it.
    spacing_curve_init(0.25, 100);
    EXPECT_EQ(spacing_cache_duration(2), WHOLE / 4);
    spacing_curve_init(0.25, 101);
    EXPECT_EQ(spacing_cache_duration(2), 0);
    EXPECT_EQ(spacing_cache_index(), 0);
}

TEST_F(SpacingCurveTest, DegenerateFactorsGiveBoundedWidths)
{
    // A factor of 1 or more would take the logarithm of 0; the curve is
    // held at 0.99 and a width past 16 bits saturates.
    for (double s : {1.0, 1.5, -0.5}) {
        spacing_curve_init(s, 120);
        EXPECT_EQ(deltax(WHOLE / 8), 120) << s;
        int16_t w = deltax(WHOLE * 64);
        EXPECT_GE(w, 120) << s;
        EXPECT_LE(w, 32767) << s;
    }
    spacing_curve_init(1.0, 120);
    EXPECT_EQ(deltax(WHOLE * 64), 32767);
}

} // namespace

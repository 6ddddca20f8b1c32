// Springs and rods: list order, rods that tighten, raise or vanish, and the
// force that satisfies a rod over springs in series.
#include <gtest/gtest.h>

#include <vector>

#include "engine/springs_rods.h"
#include "model/fields.h"
#include "support/pool_fixture.h"

namespace {

class SpringsRodsTest : public PoolTest {
protected:
    void TearDown() override
    {
        free_springs_and_rods();
        PoolTest::TearDown();
    }
    // Springs 0..n-1 with the given constants and no preload.
    void springs(std::vector<double> ks)
    {
        for (double k : ks)
            new_spring(spring_count++, k, 0);
    }
    static std::vector<int> spring_numbers()
    {
        std::vector<int> out;
        for (Node s = spring_list; s; s = next(s))
            out.push_back(xspringnum(s));
        return out;
    }
    static std::vector<float> rod_forces()
    {
        std::vector<float> out;
        for (Node r = rod_list; r; r = next(r))
            out.push_back(xrodforce(r));
        return out;
    }
    static int rod_count() { return int(rod_forces().size()); }
};

TEST_F(SpringsRodsTest, SpringsStayInAscendingPreload)
{
    // An equal preload goes after the head but in front of later equals.
    new_spring(0, 1, 50);
    new_spring(1, 1, 10);
    new_spring(2, 1, 30);
    new_spring(3, 1, 10);
    new_spring(4, 1, 30);
    EXPECT_EQ(spring_numbers(), (std::vector<int>{1, 3, 4, 2, 0}));
    reinsert_spring(find_spring(1), 40);
    EXPECT_EQ(spring_numbers(), (std::vector<int>{3, 4, 2, 1, 0}));
    EXPECT_EQ(xminforce(find_spring(1)), 40.0f);
}

TEST_F(SpringsRodsTest, RodsStayInDescendingForceAndOnlyTheLongerPerPairSurvives)
{
    springs({100, 100, 100, 100});
    new_rod(0, 1, 10); // force 500
    new_rod(2, 3, 40); // force 2000
    new_rod(1, 2, 20); // force 1000
    EXPECT_EQ(rod_forces(), (std::vector<float>{2000, 1000, 500}));

    new_rod(0, 1, 5); // shorter: nothing changes
    EXPECT_EQ(rod_forces(), (std::vector<float>{2000, 1000, 500}));
    new_rod(0, 1, 60); // longer: tightened and moved to the front
    EXPECT_EQ(rod_forces(), (std::vector<float>{3000, 2000, 1000}));
    for (Node r = rod_list; r; r = next(r)) {
        if (xrodleft(r) == 0) {
            EXPECT_EQ(xrodlength(r), 60);
        }
    }
}

TEST_F(SpringsRodsTest, OneSpringRodRaisesThePreloadAndMakesNoRod)
{
    springs({100, 50});
    new_rod(1, 1, 30);
    EXPECT_EQ(rod_count(), 0);
    EXPECT_EQ(xminforce(find_spring(1)), 1500.0f);
    new_rod(1, 1, 10); // already long enough
    EXPECT_EQ(xminforce(find_spring(1)), 1500.0f);
    EXPECT_EQ(springs_stretch(0, 1), 30);
}

TEST_F(SpringsRodsTest, SatisfiedRodIsNotStored)
{
    new_spring(0, 100, 3000); // 30 long
    new_spring(1, 100, 3000);
    spring_count = 2;
    new_rod(0, 1, 60);
    new_rod(0, 1, 45);
    EXPECT_EQ(rod_count(), 0);
    new_rod(0, 1, 61);
    EXPECT_EQ(rod_count(), 1);
}

TEST_F(SpringsRodsTest, PerfectForceJoinsSpringsInSeriesAsItPassesTheirPreloads)
{
    // Spring 0 (k 100) is slack; spring 1 (k 100) already holds 1000.
    new_spring(0, 100, 0);
    new_spring(1, 100, 1000);
    spring_count = 2;
    // 5 more units: only spring 0 stretches, up to force 500.
    EXPECT_DOUBLE_EQ(find_perfect_force(5, 0, 1), 500.0);
    // 10 units bring spring 0 to 1000; the rest is shared at k 50.
    EXPECT_DOUBLE_EQ(find_perfect_force(14, 0, 1), 1000.0 + 4 * 50.0);
}

TEST_F(SpringsRodsTest, ApplyingRodsLeavesEveryRodSatisfied)
{
    springs({100, 200, 100, 300, 100});
    new_rod(0, 2, 50);
    new_rod(1, 4, 90);
    new_rod(2, 3, 40);
    new_rod(0, 4, 70);
    apply_rods();
    EXPECT_EQ(rod_list, NIL);
    EXPECT_GE(springs_stretch(0, 2), 50 - 2); // each spring's length truncates
    EXPECT_GE(springs_stretch(1, 4), 90 - 3);
    EXPECT_GE(springs_stretch(2, 3), 40 - 1);
    // Springs a rod raised share one force.
    EXPECT_EQ(xminforce(find_spring(2)), xminforce(find_spring(3)));
}

TEST_F(SpringsRodsTest, BadSpringNumbersAreReported)
{
    springs({100});
    new_rod(5, 5, 10);
    EXPECT_TRUE(reports.contains("Bad spring number in new_rod: left==right==5, springs==1"));
    EXPECT_EQ(find_perfect_force(10, 3, 4), 0.0);
    EXPECT_TRUE(reports.contains("No spring in range for find_perfect_force()!"));
}

} // namespace

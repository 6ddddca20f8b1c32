// Where the Systems... command breaks, from measure estimates built here:
// the density mode's running sum and page shares, the fixed counts, the
// copies of the score's breaks, and the bar list in both directions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/systems.h"

namespace {

std::vector<MeasureRecord> widths(std::initializer_list<int> ws)
{
    std::vector<MeasureRecord> r;
    int bar = 1;
    for (int w : ws) {
        MeasureRecord m;
        m.width = int16_t(w);
        m.bars = 1;
        m.bar = bar++;
        r.push_back(m);
    }
    return r;
}

std::vector<int> starts(const std::vector<MeasureRecord> &r, bool pages = false)
{
    std::vector<int> s;
    for (size_t i = 0; i < r.size(); ++i)
        if (pages ? r[i].new_page_start : r[i].new_sys_start)
            s.push_back(int(i));
    return s;
}

int32_t sum(const std::vector<MeasureRecord> &r)
{
    int32_t t = 0;
    for (const auto &m : r)
        t += m.width;
    return t;
}

TEST(SystemsPlan, DensityModeBreaksNearestToTheTarget)
{
    struct Case {
        const char *what;
        std::vector<MeasureRecord> records;
        int32_t unit;
        int per_page, density;
        std::vector<int> starts;
        int systems, pages, max_density, min_density;
    };
    const Case cases[] = {
        {"one measure per system", widths({100, 100, 100, 100, 100, 100, 100, 100, 100, 100}), 100, 1, 100,
         {1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, 10, 100, 100},
        {"two per system at double density", widths({100, 100, 100, 100, 100, 100, 100, 100, 100, 100}), 100, 1,
         200, {2, 4, 6, 8}, 5, 5, 200, 200},
        // 450 overshoots a target of 275 by more than 200 fell short: the
        // wide measure starts the next system.
        {"overshoot moves the measure on", widths({100, 100, 250, 100}), 100, 1, 275, {2}, 2, 2, 350, 200},
        // 350 overshoots 300 by less than 200 fell short: the wide measure
        // closes its system and the next one starts a new system.
        {"small overshoot closes the system", widths({100, 100, 150, 100, 100, 50}), 100, 1, 300, {3}, 2, 2, 350,
         250},
        // Two systems of four per page still make one page.
        {"fewer systems than a page holds", widths({300, 300}), 100, 4, 100, {1}, 2, 1, 300, 300},
        // What is left over after whole pages makes a page of its own only
        // when it is more than half a page: 6 systems of 4 a page leave
        // exactly half, 7 one more.
        {"exactly half a page left", widths({100, 100, 100, 100, 100, 100}), 100, 4, 100, {1, 2, 3, 4, 5}, 6, 1,
         100, 100},
        {"a system more than half a page", widths({100, 100, 100, 100, 100, 100, 100}), 100, 4, 100,
         {1, 2, 3, 4, 5, 6}, 7, 2, 100, 100},
    };
    for (const Case &c : cases) {
        std::vector<MeasureRecord> r = c.records;
        DensityPlan plan = plan_by_density(r.data(), int(r.size()), sum(r), c.unit, c.per_page, c.density);
        EXPECT_EQ(starts(r), c.starts) << c.what;
        EXPECT_EQ(plan.systems, c.systems) << c.what;
        EXPECT_EQ(plan.pages, c.pages) << c.what;
        EXPECT_EQ(plan.max_density, c.max_density) << c.what;
        EXPECT_EQ(plan.min_density, c.min_density) << c.what;
    }
}

TEST(SystemsPlan, DensityPagesTakeEqualSharesOfTheSystems)
{
    struct Case {
        int systems, pages;
        std::vector<int> page_starts; // as system numbers from 1
    };
    const Case cases[] = {
        {6, 2, {4}},
        {7, 3, {3, 5}},
        {3, 1, {}},
        {4, 0, {}}, // no pages asked: one page
    };
    for (const Case &c : cases) {
        std::vector<MeasureRecord> r(size_t(c.systems));
        for (size_t i = 1; i < r.size(); ++i)
            r[i].new_sys_start = 1;
        plan_density_pages(r.data(), int(r.size()), c.systems, c.pages);
        std::vector<int> got;
        for (int i : starts(r, true))
            got.push_back(i + 1);
        EXPECT_EQ(got, c.page_starts) << c.systems << " systems on " << c.pages << " pages";
    }
}

TEST(SystemsPlan, FixedCountsMarkEveryNthBar)
{
    std::vector<int8_t> plan = plan_by_count(24, 4, 3);
    std::vector<int> systems, pages;
    for (size_t b = 1; b < plan.size(); ++b) {
        if (plan[b])
            systems.push_back(int(b));
        if (plan[b] == 2)
            pages.push_back(int(b));
    }
    EXPECT_EQ(systems, (std::vector<int>{4, 8, 12, 16, 20, 24}));
    EXPECT_EQ(pages, (std::vector<int>{12, 24}));
    EXPECT_EQ(plan_by_count(3, 4, 3), (std::vector<int8_t>{0, 0, 0, 0}));
}

TEST(SystemsPlan, CopiedBreaksTakeTheScoresPagesOrCountThem)
{
    const std::vector<bool> score = {false, true, false, false};
    EXPECT_EQ(plan_copied_pages(score, true, 2), score);
    EXPECT_EQ(plan_copied_pages(score, false, 2), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(plan_copied_pages(score, false, 1), (std::vector<bool>{true, true, true, true}));
}

std::vector<MeasureRecord> bars_to(int last)
{
    std::vector<MeasureRecord> r(static_cast<size_t>(last));
    for (int i = 0; i < last; ++i) {
        r[size_t(i)].bar = i + 1;
        r[size_t(i)].bars = 1;
    }
    return r;
}

TEST(SystemsPlan, BarListIsWrittenFromTheCurrentBreaks)
{
    std::vector<MeasureRecord> r = bars_to(10);
    r[4].was_sys_start = 1;
    r[8].was_sys_start = r[8].was_page_start = 1;
    EXPECT_EQ(bar_list_text(r.data(), int(r.size())), "1,5;9");

    // A list that would not fit in the field is not offered.
    std::vector<MeasureRecord> many = bars_to(2000);
    for (auto &m : many)
        m.was_sys_start = 1;
    EXPECT_EQ(bar_list_text(many.data(), int(many.size())), "");
    EXPECT_EQ(bar_list_text(many.data(), 10), "1,2,3,4,5,6,7,8,9,10");
}

TEST(SystemsPlan, BarListMarksSystemsAndPages)
{
    std::vector<MeasureRecord> r = bars_to(10);
    int32_t where = -5;
    ASSERT_EQ(parse_bar_list("1,5;9", r.data(), int(r.size()), &where), BAR_LIST_OK);
    EXPECT_EQ(starts(r), (std::vector<int>{0, 4, 8}));
    EXPECT_EQ(starts(r, true), (std::vector<int>{8}));

    // A number inside a merged run of rest bars marks the next record.
    std::vector<MeasureRecord> merged = bars_to(4);
    merged[2].bar = 5; // covers 3 to 8
    merged[3].bar = 9;
    ASSERT_EQ(parse_bar_list(" 1 , 6 ", merged.data(), 4, &where), BAR_LIST_OK);
    EXPECT_EQ(starts(merged), (std::vector<int>{0, 3}));
}

TEST(SystemsPlan, BarListErrorsNameTheirPlace)
{
    struct Case {
        const char *text;
        BarListError error;
        int32_t where;
        const char *message;
    };
    const Case cases[] = {
        {"", BAR_LIST_NO_NUMBER, 0, "The list must start with a number."},
        {",5", BAR_LIST_NO_NUMBER, 0, "The list must start with a number."},
        {"1,5:9", BAR_LIST_SEPARATOR, 5,
         "There is a problem in the list around 5.  Use only commas and semicolons between bar numbers."},
        {"1 5", BAR_LIST_SEPARATOR, 1, nullptr},
        {"1,", BAR_LIST_SEPARATOR, 1, nullptr},
        {"1,-3", BAR_LIST_SEPARATOR, 1, nullptr},
        {"1,99999999999", BAR_LIST_SEPARATOR, 1, nullptr}, // beyond 32 bits
        {"1,0", BAR_LIST_BAD_NUMBER, 0, "Measure number 0 is not allowed."},
        {"1;11", BAR_LIST_BAD_NUMBER, 11, "Measure number 11 is not allowed."},
        {"4294967297", BAR_LIST_NO_NUMBER, 0, nullptr},
    };
    for (const Case &c : cases) {
        std::vector<MeasureRecord> r = bars_to(10);
        int32_t where = -5;
        EXPECT_EQ(parse_bar_list(c.text, r.data(), int(r.size()), &where), c.error) << c.text;
        EXPECT_EQ(where, c.where) << c.text;
        if (c.message) {
            EXPECT_EQ(bar_list_message(c.error, where), c.message) << c.text;
        }
    }
}

} // namespace

/*
 * Checks three plain-data contracts: corner points sorted into a rectangle, counted strings turned
 * into C strings, and fixed byte offsets inside the print record.
 */
#include "toolbox/pascal.h"
#include "toolbox/printing.h"
#include "toolbox/types.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Pt2Rect, NormalisesWhateverTheCornerOrder)
{
    // Each axis is sorted on its own, so one edge may come from either point: (-5, 7) and (3, -9)
    // give left -5 from the first and top -9 from the second. Equal points give an empty
    // rectangle.
    struct Case {
        Point a, b;
        Rect expected;
    } cases[] = {
        {{1, 2}, {10, 20}, {1, 2, 10, 20}},
        {{10, 20}, {1, 2}, {1, 2, 10, 20}},
        {{10, 2}, {1, 20}, {1, 2, 10, 20}},
        {{-5, 7}, {3, -9}, {-5, -9, 3, 7}},
        {{4, 4}, {4, 4}, {4, 4, 4, 4}},
    };
    for (const Case &c : cases) {
        Rect r;
        Pt2Rect(c.a, c.b, &r);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(CountedStrings, LiteralsLoseTheirPRunTimeTextNeverDoes)
{
    char dst[32];
    EXPECT_STREQ(ValidatePascalString(dst, "pAbc"_p), "Abc");
    EXPECT_STREQ(ValidatePascalString(dst, "p"_p), "");

    // Text made while the program runs keeps its first letter, registered
    // through CtoPstr or not.
    char part[] = "piano";
    EXPECT_STREQ(ValidatePascalString(dst, part), "piano");
    EXPECT_STREQ(ValidatePascalString(dst, CtoPstr(part)), "piano");
    // Same characters as the first literal, but without the _p suffix, so the leading p counts as
    // text.
    const char *runtime = "pAbc";
    EXPECT_STREQ(ValidatePascalString(dst, runtime), "pAbc");

    // Registering many buffers changes nothing and grows no table.
    for (int i = 0; i < 1000; ++i)
        CtoPstr(part);
    EXPECT_STREQ(ValidatePascalString(dst, part), "piano");

    // The bounded form never overruns.
    EXPECT_STREQ(ValidatePascalString(dst, 4, "pabcdef"_p), "abc");
}

TEST(PrintRecord, KeepsItsStoredLayout)
{
    TPrint print;
    std::memset(&print, 0, sizeof print);
    print.prXInfo.iBandH = 0x1234;
    print.prStl.wDev = 2;
    const auto *bytes = reinterpret_cast<const unsigned char *>(&print);
    // Low byte first: 0x34 at offset 50, 0x12 at 51.
    EXPECT_EQ(bytes[50] | (bytes[51] << 8), 0x1234);
    EXPECT_EQ(bytes[24], 2);
}

}  // namespace

/*
 * Checks the strings that describe how records are stored by adding up the bytes they stand for.
 * walk() reduces a string to a byte count and a flag, and the tests compare these with sizes
 * written out by hand, so a changed layout needs its number changed here too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "documents/record_layouts.h"

namespace {

// Bytes a layout string walks over, and whether every bit group is whole.
struct Walk {
    int bytes = 0;
    bool groups_whole = true;
};

// Outside brackets a digit is a field of that many bytes. Inside, digits are bit widths: (134)
// gives 8 bits and counts as one byte, while (133) gives 7 and clears the flag for the whole
// string.
Walk walk(const char *layout)
{
    Walk w;
    for (const char *p = layout; *p; ++p) {
        switch (*p) {
        case '1': w.bytes += 1; break;
        case '2': w.bytes += 2; break;
        case '4': w.bytes += 4; break;
        case '+': w.bytes += 10; break;
        case '(': {
            int sum = 0;
            for (++p; *p && *p != ')'; ++p)
                sum += *p - '0';
            w.groups_whole = w.groups_whole && *p == ')' && sum == 8;
            w.bytes += 1;
            break;
        }
        default: w.groups_whole = false;
        }
    }
    return w;
}

TEST(LayoutsTest, StoredKindsCoverTheirBytesWithWholeBitGroups)
{
    // Together with the kinds listed below as never stored, this covers 78 to 126 without a gap.
    const struct { int kind; int bytes; } stored[] = {
        {78, 3}, {81, 3}, {82, 4}, {83, 20}, {85, 6}, {91, 9}, {93, 18}, {94, 24}, {95, 24},
        {96, 24}, {97, 4}, {98, 18}, {99, 4}, {100, 23}, {101, 24}, {102, 10}, {103, 24},
        {104, 12}, {105, 22}, {107, 24}, {108, 24}, {109, 24}, {110, 22}, {111, 6}, {112, 24},
        {113, 24}, {114, 24}, {115, 22}, {116, 17}, {117, 4}, {119, 22}, {120, 23}, {121, 4},
        {122, 20}, {123, 4}, {124, 13},
    };
    for (const auto &s : stored) {
        Walk w = walk(kind_layout(s.kind));
        EXPECT_EQ(w.bytes, s.bytes) << "kind " << s.kind;
        EXPECT_TRUE(w.groups_whole) << "kind " << s.kind;
    }
    // Such a kind gets an empty string, whereas param_value_layout() gives null for an unknown
    // type.
    for (int never : {79, 80, 84, 86, 87, 88, 89, 90, 92, 106, 118, 125, 126, 0, 77, -1, 127, 255})
        EXPECT_STREQ(kind_layout(never), "") << "kind " << never;
}

TEST(LayoutsTest, HeaderAndValueLayoutsHaveTheirSizes)
{
    EXPECT_EQ(walk(options_struct_sizes).bytes, 68);
    EXPECT_EQ(walk(perform_struct_sizes).bytes, 334);
    EXPECT_EQ(std::strlen(perform_struct_sizes), 125u);
    EXPECT_EQ(walk(print_struct_sizes).bytes, 82);
    EXPECT_TRUE(walk(print_struct_sizes).groups_whole);

    for (int type = 2; type <= 11; ++type) {
        ASSERT_NE(param_value_layout(type), nullptr) << type;
        // Types 9 and 11 reach the limit exactly: 2 + 4 * 1 + 2 + 2 and 2 + 8 * 1 are both 10.
        EXPECT_LE(walk(param_value_layout(type)).bytes, 10) << type;
    }
    EXPECT_STREQ(param_value_layout(5), "2");
    EXPECT_STREQ(param_value_layout(7), "4");
    EXPECT_STREQ(param_value_layout(9), "2111122");
    EXPECT_STREQ(param_value_layout(11), "211111111");
    for (int type : {0, 1, 12, 13, -1})
        EXPECT_EQ(param_value_layout(type), nullptr) << type;
}

} // namespace

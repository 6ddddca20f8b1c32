#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "documents/byte_order.h"
#include "documents/record_layouts.h"
#include "params/param_table.h"
#include "support/alert_answers.h"
#include "support/stored_layouts.h"

namespace {

using Record = std::array<uint8_t, 24>;

Record convert(Record r, int16_t direction)
{
    reorder_node_record(r.data(), direction);
    return r;
}

// Gives one parameter number a type for the length of a test.
class ParamTypeScope {
public:
    ParamTypeScope(int16_t number, uint16_t type) : number_(number), saved_(param_array[number].type)
    {
        param_array[number].type = type;
    }
    ~ParamTypeScope() { param_array[number_].type = saved_; }

private:
    int16_t number_;
    uint16_t saved_;
};

TEST(ByteOrderTest, NoteRecordMatchesHandComputedFileBytes)
{
    ScriptedAlerts alerts; // any report fails the test
    // Bit groups in memory hold their first field in the low bits, in the
    // file in the high bits.
    const Record memory = {
        101, 3, 0x07,
        0x1D, // (11411): 1,0,7,0,0
        0x00, 0x00,
        0x05, // (31121): 5,0,0,0,0
        0x00, 0x42,
        0xB6, // (422): 6,3,2
        0x43, 0x00, 0x44,
        0x0E, // (116): 0,1,3
        0x34, 0x12,             // 16-bit
        0x78, 0x56, 0x34, 0x12, // 32-bit
        0x01, 0x02, 0x03, 0x04, // 32-bit
    };
    const Record file = {
        101, 3, 0x07,
        0x9C, // 1 0 0111 0 0
        0x00, 0x00,
        0xA0, // 101 0 0 00 0
        0x00, 0x42,
        0x6E, // 0110 11 10
        0x43, 0x00, 0x44,
        0x43, // 0 1 000011
        0x12, 0x34,
        0x12, 0x34, 0x56, 0x78,
        0x04, 0x03, 0x02, 0x01,
    };
    EXPECT_EQ(convert(memory, MEMORY_TO_FILE), file);
    EXPECT_EQ(convert(file, FILE_TO_MEMORY), memory);
}

TEST(ByteOrderTest, SingleBitGroupsMapAsDocumented)
{
    ScriptedAlerts alerts;
    const struct { const char *layout; uint8_t memory, file; } cases[] = {
        {"(17)", 0x01, 0x80}, // first field 1, second 0
        {"(17)", 0xFE, 0x7F}, // first field 0, second all ones
        {"(44)", 0x3C, 0xC3}, // the halves change places
        {"(11111111)", 0x01, 0x80},
        {"(11111111)", 0xA5, 0xA5}, // a palindrome of bits
        {"(143)", 0x1B, 0xE8},  // 1 | 1101 | 000
    };
    for (const auto &c : cases) {
        uint8_t b = c.memory;
        reorder_bytes_for_Windows(&b, c.layout, 1, MEMORY_TO_FILE);
        EXPECT_EQ(b, c.file) << c.layout;
        reorder_bytes_for_Windows(&b, c.layout, 1, FILE_TO_MEMORY);
        EXPECT_EQ(b, c.memory) << c.layout;
    }
}

// A PARAM record: kind, context, xprev_param, the parameter number, the
// bit-field byte, a spare byte, the 10-byte value, xparam_stsize, 2 spare.
Record param_record(int16_t number, const std::array<uint8_t, 10> &value)
{
    Record r = {110, 2, 0x11, 0x22, 0x33, 0x44, uint8_t(number & 0xFF), uint8_t(number >> 8), 0x01, 0x09};
    std::memcpy(&r[10], value.data(), 10);
    r[20] = 0x50;
    r[21] = 0x00;
    r[22] = 0xAA;
    r[23] = 0xBB;
    return r;
}

TEST(ByteOrderTest, ParamValueFollowsItsParameterType)
{
    ScriptedAlerts alerts;
    const int16_t number = 300; // 0x012C
    const std::array<uint8_t, 10> value = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9};
    const struct { uint16_t type; std::array<uint8_t, 10> file_value; } cases[] = {
        {2, {0xA1, 0xA0, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9}},
        {3, {0xA1, 0xA0, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9}},
        {4, {0xA1, 0xA0, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9}},
        {5, {0xA1, 0xA0, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9}},
        {6, {0xA3, 0xA2, 0xA1, 0xA0, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9}},
        {7, {0xA3, 0xA2, 0xA1, 0xA0, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9}},
        {8, {0xA1, 0xA0, 0xA2, 0xA3, 0xA4, 0xA5, 0xA7, 0xA6, 0xA9, 0xA8}},
        {9, {0xA1, 0xA0, 0xA2, 0xA3, 0xA4, 0xA5, 0xA7, 0xA6, 0xA9, 0xA8}},
        {10, {0xA1, 0xA0, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9}},
        {11, {0xA1, 0xA0, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9}},
    };
    for (const auto &c : cases) {
        ParamTypeScope scope(number, c.type);
        const Record memory = param_record(number, value);
        Record file = {110, 2, 0x44, 0x33, 0x22, 0x11, 0x01, 0x2C, 0x80, 0x09};
        std::memcpy(&file[10], c.file_value.data(), 10);
        file[20] = 0x00;
        file[21] = 0x50;
        file[22] = 0xAA;
        file[23] = 0xBB;
        EXPECT_EQ(convert(memory, MEMORY_TO_FILE), file) << "type " << c.type;
        EXPECT_EQ(convert(file, FILE_TO_MEMORY), memory) << "type " << c.type;
    }
}

TEST(ByteOrderTest, ParamWithoutValueTypeKeepsValueAndIsReported)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    const std::array<uint8_t, 10> value = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Headings, reserved numbers, and numbers outside the table (a damaged
    // file) have no value layout.
    const struct { int16_t number; uint16_t type; } cases[] = {{300, 1}, {300, 12}, {300, 0}, {0, 0}, {705, 0}, {-5, 0}};
    for (const auto &c : cases) {
        ScriptedAlerts alerts;
        alerts.answer(2);
        std::unique_ptr<ParamTypeScope> scope;
        if (c.number >= 1 && c.number <= PARAM_MAX)
            scope = std::make_unique<ParamTypeScope>(c.number, c.type);
        Record r = convert(param_record(c.number, value), MEMORY_TO_FILE);
        EXPECT_EQ(0, std::memcmp(&r[10], value.data(), 10)) << c.number;
        EXPECT_EQ(r[2], 0x44); // the bytes before the value are still converted
        EXPECT_EQ(r[8], 0x80);
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].id, LOGIC_ERROR_ALERT);
        EXPECT_EQ(alerts.shown[0].text, "Illegal parameter node in reorder_bytes_for_Windows()!");
    }
}

TEST(ByteOrderTest, EveryKindRoundTripsBothWays)
{
    ScriptedAlerts alerts;
    ParamTypeScope char_param(300, 9);
    uint32_t seed = 12345;
    for (int kind = 0; kind < 256; ++kind) {
        Record r;
        for (uint8_t &b : r) {
            seed = seed * 1103515245u + 12345u;
            b = uint8_t(seed >> 16);
        }
        r[0] = uint8_t(kind);
        if (kind == 110) {
            r[6] = 0x2C;
            r[7] = 0x01;
        }
        Record file = convert(r, MEMORY_TO_FILE);
        EXPECT_EQ(convert(file, FILE_TO_MEMORY), r) << "kind " << kind;
        // Against the layouts written out apart, and a second encoder: a
        // width split or merged in the program's table shows here, where
        // the round trip alone would pass.
        EXPECT_STREQ(kind_layout(kind), stored_layout_of(kind)) << "kind " << kind;
        Record expected = r;
        record_to_file(expected.data());
        EXPECT_EQ(file, expected) << "kind " << kind;
        if (*kind_layout(kind) == '\0') {
            EXPECT_EQ(file, r) << "kind " << kind << " is never stored and passes unchanged";
        }
        // The same bytes read as a record from a file come back as well.
        if (kind == 110)
            std::swap(r[6], r[7]);
        EXPECT_EQ(convert(convert(r, FILE_TO_MEMORY), MEMORY_TO_FILE), r) << "kind " << kind;
    }
}

// The record conversion runs plans compiled from the layouts; walking the
// layout string itself is the reference. Every kind (and a PARAM of every
// value type) in both directions, on random bytes.
TEST(ByteOrderTest, CompiledPlansGiveTheBytesOfTheLayoutWalk)
{
    ScriptedAlerts alerts;
    constexpr int16_t first_number = 300;
    std::vector<std::unique_ptr<ParamTypeScope>> types;
    for (uint16_t type = 2; type <= 11; ++type)
        types.push_back(std::make_unique<ParamTypeScope>(int16_t(first_number + type), type));
    uint32_t seed = 777;
    for (int16_t direction : {MEMORY_TO_FILE, FILE_TO_MEMORY})
        for (int kind = 0; kind < 256; ++kind)
            for (int trial = 0; trial < (kind == 110 ? 40 : 8); ++trial) {
                Record r;
                for (uint8_t &b : r) {
                    seed = seed * 1103515245u + 12345u;
                    b = uint8_t(seed >> 16);
                }
                r[0] = uint8_t(kind);
                if (kind == 110) {
                    // The parameter number in the order the conversion reads it.
                    const int16_t number = int16_t(first_number + 2 + trial % 10);
                    const bool file_order_after = direction == MEMORY_TO_FILE;
                    r[6] = uint8_t(file_order_after ? number : number >> 8);
                    r[7] = uint8_t(file_order_after ? number >> 8 : number);
                }
                Record walked = r;
                reorder_bytes_for_Windows(walked.data(), kind_layout(kind), 24, direction);
                EXPECT_EQ(convert(r, direction), walked) << "kind " << kind << ", direction " << direction;
            }
}

TEST(ByteOrderTest, MalformedBitGroupIsReportedAndConversionGoesOn)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    for (const char *layout : {"(34)2", "(9)2", "(1111111111)2", "(8)2"}) {
        ScriptedAlerts alerts;
        alerts.answer(2);
        uint8_t bytes[3] = {0x00, 0x12, 0x34};
        reorder_bytes_for_Windows(bytes, layout, 3, MEMORY_TO_FILE);
        EXPECT_EQ(bytes[1], 0x34) << layout;
        EXPECT_EQ(bytes[2], 0x12) << layout;
        ASSERT_EQ(alerts.shown.size(), 1u) << layout;
        EXPECT_EQ(alerts.shown[0].text, "Bit reordering string error!");
    }
    {
        // An unclosed group ends the string.
        ScriptedAlerts alerts;
        alerts.answer(2);
        uint8_t b = 0x01;
        reorder_bytes_for_Windows(&b, "(17", 1, MEMORY_TO_FILE);
        EXPECT_EQ(b, 0x80);
        EXPECT_EQ(alerts.shown.size(), 1u);
    }
}

TEST(ByteOrderTest, NeverTouchesBytesBeyondTheCount)
{
    ScriptedAlerts alerts;
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    reorder_bytes_for_Windows(bytes, "14", 3, MEMORY_TO_FILE); // the word would overrun
    const uint8_t unchanged[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(0, std::memcmp(bytes, unchanged, 8));
    reorder_bytes_for_Windows(bytes, "1+2", 4, MEMORY_TO_FILE); // the value jump leaves the block
    EXPECT_EQ(0, std::memcmp(bytes, unchanged, 8));
    // A second '+' leaves the pending value outside the block: its number
    // cannot be read (the block is exactly sized, so a read past it is caught).
    std::vector<uint8_t> exact = {1, 2, 3};
    reorder_bytes_for_Windows(exact.data(), "1++", 3, MEMORY_TO_FILE);
    EXPECT_EQ(exact, (std::vector<uint8_t>{1, 2, 3}));
    reorder_bytes_for_Windows(bytes, "2", 0, MEMORY_TO_FILE);
    reorder_bytes_for_Windows(bytes, "2", -4, MEMORY_TO_FILE);
    EXPECT_EQ(0, std::memcmp(bytes, unchanged, 8));
}

TEST(ByteOrderTest, HeaderBlocksConvertByTheirLayouts)
{
    ScriptedAlerts alerts;
    uint8_t options[68];
    for (int i = 0; i < 68; ++i)
        options[i] = uint8_t(i);
    reorder_bytes_for_Windows(options, options_struct_sizes, 68, MEMORY_TO_FILE);
    // Seven words, then the 32-bit field at 14..17, then words.
    EXPECT_EQ(options[0], 1);
    EXPECT_EQ(options[1], 0);
    EXPECT_EQ(options[14], 17);
    EXPECT_EQ(options[17], 14);
    EXPECT_EQ(options[18], 19);
    EXPECT_EQ(options[67], 66);
}

} // namespace

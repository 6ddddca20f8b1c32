/*
 * Checks the conversion of text between Macintosh Roman codes in files and Windows code page 1252
 * in memory. The two lookup tables are first tested against each other, then entry by entry
 * against an expected table built here from separately written code charts, so an error made
 * consistently in both tables still shows. The remaining tests run the conversion on 24-byte
 * records in both directions and take code page 1252 to Unicode and back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>

#include "documents/byte_order.h"
#include "documents/cp1252.h"
#include "documents/text_charset.h"

namespace {

// With 256 inputs and no result seen twice, each byte value is hit exactly once, so no two
// characters can merge when text is converted. The inverse is checked from both sides.
TEST(ByteOrderCharsetTest, TablesArePermutationsAndInverse)
{
    std::array<bool, 256> seen{};
    for (int c = 0; c < 256; ++c) {
        EXPECT_FALSE(seen[mac_to_windows_chars[c]]) << c;
        seen[mac_to_windows_chars[c]] = true;
        EXPECT_EQ(windows_to_mac_chars[mac_to_windows_chars[c]], c);
        EXPECT_EQ(mac_to_windows_chars[windows_to_mac_chars[c]], c);
    }
    // Published correspondences: U with diaeresis, the euro/currency slot,
    // curly quotes, and ASCII unchanged.
    EXPECT_EQ(mac_to_windows_chars[0x86], 0xDC);
    // The slot counts as the old currency sign, so it gives 0xA4 and not the euro's 0x80, which is
    // paired with Mac 0xD7 instead.
    EXPECT_EQ(mac_to_windows_chars[0xDB], 0xA4);
    EXPECT_EQ(mac_to_windows_chars[0xD2], 0x93);
    EXPECT_EQ(mac_to_windows_chars['A'], 'A');
}

// The two code charts, written out from the published tables: the Unicode
// value of each code from 0x80 up in the Macintosh Roman set (0xDB the old
// currency sign), and of 0x80..0x9F in Windows code page 1252 (0 where the page
// has no character; 0xA0..0xFF there are Latin-1 and map to themselves).
constexpr uint16_t mac_roman_high[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x00A4, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};
constexpr uint16_t windows_1252_80_9f[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
// Characters with no partner in the other set, and the control codes they
// are paired with so that nothing is lost: Mac code -> Windows code.
constexpr std::pair<uint8_t, uint8_t> unpartnered[] = {
    {0x01, 0xD0}, {0x02, 0xF0}, {0x05, 0x8A}, {0x06, 0x9A}, {0x07, 0xDD}, {0x08, 0xFD}, {0x0B, 0xDE},
    {0x0C, 0xFE}, {0x15, 0xBD}, {0x16, 0xBC}, {0x17, 0xB9}, {0x18, 0xBE}, {0x19, 0xB3}, {0x1A, 0xB2},
    {0x1B, 0xA6}, {0x1C, 0xAD}, {0x1D, 0xD7}, {0xAD, 0x1B}, {0xB0, 0x01}, {0xB2, 0x02}, {0xB3, 0x07},
    {0xB6, 0x0B}, {0xB7, 0x0C}, {0xB8, 0x1C}, {0xB9, 0x17}, {0xBA, 0x1A}, {0xBD, 0x19}, {0xC3, 0x15},
    {0xC5, 0x16}, {0xC6, 0x18}, {0xD7, 0x80}, {0xDA, 0x81}, {0xDE, 0x8D}, {0xDF, 0x8E}, {0xF0, 0x8F},
    {0xF5, 0x90}, {0xF9, 0x9D}, {0xFA, 0x9E}, {0xFB, 0x05}, {0xFD, 0x06}, {0xFE, 0x08}, {0xFF, 0x1D},
};

// Gives the code page 1252 code of a Unicode value, or -1 if the page lacks it: 0x201C is found at
// index 0x13 and gives 0x93. Don't pass 0, which would match the first empty slot and give 0x81.
// ASCII is not handled either; the caller fills it in itself.
int windows_code_of(uint16_t unicode)
{
    if (unicode >= 0xA0 && unicode <= 0xFF)
        return unicode;
    for (int i = 0; i < 32; ++i)
        if (windows_1252_80_9f[i] == unicode)
            return 0x80 + i;
    return -1;
}

TEST(ByteOrderCharsetTest, TableFollowsBothCodeCharts)
{
    std::array<int, 256> expected;
    expected.fill(-1);
    for (int c = 0; c < 0x80; ++c)
        expected[c] = c;
    for (int c = 0x80; c < 0x100; ++c)
        expected[c] = windows_code_of(mac_roman_high[c - 0x80]);
    // This must follow both loops above, since it replaces their entries. Mac 0xB0 (U+221E) came
    // out as -1 and now takes Windows 0x01, while Mac 0x01 gives up its identity mapping and takes
    // 0xD0.
    for (auto [mac, win] : unpartnered) {
        // A code from 0x20 up may be listed only if the charts found no match for it; control
        // codes are exempt because they start out mapped to themselves.
        EXPECT_TRUE(mac < 0x20 || expected[mac] == -1) << "Mac " << int(mac) << " has a partner";
        expected[mac] = win;
    }
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(int(mac_to_windows_chars[c]), expected[c]) << "Mac code " << c;
        // A high Mac code missing from both the charts and the pair list is still -1: the
        // comparison above reports it, and this guard keeps it from being used as an index.
        if (expected[c] >= 0) {
            EXPECT_EQ(int(windows_to_mac_chars[expected[c]]), c) << "Windows code " << expected[c];
        }
    }
}

TEST(ByteOrderCharsetTest, TextRecordConvertsUpToItsNul)
{
    // Byte 0 is the record kind, 108 for text, and the characters start at byte 2. Here the NUL is
    // at byte 6, with a convertible 0xDC right after it to reveal an overrun.
    uint8_t rec[24] = {108, 0, 0xDC, 'b', 'e', 'r', 0, 0xDC};
    convert_text_charset(rec, MEMORY_TO_FILE);
    EXPECT_EQ(rec[2], 0x86);
    EXPECT_EQ(rec[3], 'b');
    EXPECT_EQ(rec[7], 0xDC); // after the NUL: not text
    convert_text_charset(rec, FILE_TO_MEMORY);
    EXPECT_EQ(rec[2], 0xDC);

    uint8_t full[24];
    std::memset(full, 0x8A, sizeof full); // a TEXT with no NUL: all 22 characters
    full[0] = 108;
    full[1] = 0;
    convert_text_charset(full, FILE_TO_MEMORY);
    // Mac 0x8A is U+00E4, so each text byte up to the last, byte 23, must become 0xE4.
    for (int i = 2; i < 24; ++i)
        EXPECT_EQ(full[i], 0xE4) << i;

    // Two records that must come back unchanged: one whose text starts with the NUL, and one of
    // kind 101, whose 0xDC bytes are not text.
    uint8_t empty[24] = {108, 5, 0, 0xDC};
    uint8_t other[24] = {101, 0, 0xDC, 0xDC};
    uint8_t empty_before[24], other_before[24];
    std::memcpy(empty_before, empty, 24);
    std::memcpy(other_before, other, 24);
    convert_text_charset(empty, MEMORY_TO_FILE);
    convert_text_charset(other, MEMORY_TO_FILE);
    EXPECT_EQ(0, std::memcmp(empty, empty_before, 24));
    EXPECT_EQ(0, std::memcmp(other, other_before, 24));
}

TEST(ByteOrderCharsetTest, CodePageRoundTripsThroughUnicode)
{
    char all[256];
    for (int c = 0; c < 256; ++c)
        all[c] = char(c);
    // The length is passed explicitly because the data contains a NUL at index 0. Codes with no
    // character in the page, such as 0x81, must also survive the round trip.
    QString text = cp1252_to_qstring(all, 256);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80].unicode(), 0x20AC);
    EXPECT_EQ(text[0xDC].unicode(), 0x00DC);
    EXPECT_EQ(text[0x9F].unicode(), 0x0178);
    EXPECT_EQ(qstring_to_cp1252(text), QByteArray(all, 256));
    // A character outside the page becomes a question mark, while the euro sign returns to 0x80.
    EXPECT_EQ(qstring_to_cp1252(QString::fromUtf8("a\u4e00\u20ac")), QByteArray("a?\x80"));
}

} // namespace

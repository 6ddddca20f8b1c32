#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "documents/byte_order.h"
#include "documents/cp1252.h"
#include "documents/text_charset.h"

namespace {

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
    EXPECT_EQ(mac_to_windows_chars[0xDB], 0xA4);
    EXPECT_EQ(mac_to_windows_chars[0xD2], 0x93);
    EXPECT_EQ(mac_to_windows_chars['A'], 'A');
}

TEST(ByteOrderCharsetTest, TextRecordConvertsUpToItsNul)
{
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
    for (int i = 2; i < 24; ++i)
        EXPECT_EQ(full[i], 0xE4) << i;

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
    QString text = cp1252_to_qstring(all, 256);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80].unicode(), 0x20AC);
    EXPECT_EQ(text[0xDC].unicode(), 0x00DC);
    EXPECT_EQ(text[0x9F].unicode(), 0x0178);
    EXPECT_EQ(qstring_to_cp1252(text), QByteArray(all, 256));
    EXPECT_EQ(qstring_to_cp1252(QString::fromUtf8("a\u4e00\u20ac")), QByteArray("a?\x80"));
}

} // namespace

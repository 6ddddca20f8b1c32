// Texts of the NIFF string table in their storage form, both ways.
#include "interchange/niff_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Stored {
    std::string bytes;
    int16_t charset;
};

// A negative count means everything from the offset to the table's end. The result stops at the
// first NUL in the output, so what follows the text in the table must not show up in it.
std::string read_back(const std::string &table, size_t offset, int16_t *charset, int32_t available = -1)
{
    char out[256];
    utf8_storage_to_cstring(table.data() + offset, available < 0 ? int32_t(table.size() - offset) : available,
                            out, sizeof out, charset);
    return out;
}

TEST(NiffTextStorage, TextsInOtherCharacterSetsComeBackInTheirSet)
{
    // Greek in its code page, half-width katakana (one byte each in the
    // Japanese set), Cyrillic.
    const Stored cases[] = {
        {"\xE1\xE2\xE3", 161},
        {"\xB1\xB2\xB3", 128},
        {"\xCF\xF0\xE8", 204},
    };
    for (const Stored &c : cases) {
        // The zeroed buffer supplies the NUL behind the copied bytes.
        char buffer[64] = {};
        std::memcpy(buffer, c.bytes.data(), c.bytes.size());
        int32_t utf8_count = 0;
        ASSERT_EQ(cstring_to_utf8_storage(buffer, c.charset, &utf8_count, sizeof buffer), 1) << c.charset;
        // The stored form is text, NUL, marker byte 0x01, then UTF-8. With three text bytes the
        // NUL is at index 3 and the marker at 4.
        EXPECT_EQ(buffer[c.bytes.size() + 1], 0x01);
        EXPECT_GT(utf8_count, int32_t(c.bytes.size()));
        // The table ends right after the UTF-8 bytes: 3 + 2 + the count.
        const std::string table(buffer, c.bytes.size() + 2 + size_t(utf8_count));
        int16_t charset = -1;
        EXPECT_EQ(read_back(table, 0, &charset), c.bytes) << c.charset;
        EXPECT_EQ(charset, c.charset);
    }
}

TEST(NiffTextStorage, PlainAndDamagedFormsReadAsPlainText)
{
    struct Case {
        const char *what;
        std::string table;
        int32_t available; // -1: to the table's end
        std::string text;
    };
    // Explicit lengths keep the embedded NULs, which a plain literal would cut at. With 4 bytes
    // available of "abc", NUL, marker, the marker at index 4 is out of reach.
    const Case cases[] = {
        {"no marker", std::string("Violin\0Flute\0", 13), -1, "Violin"},
        {"marker at the table's end", std::string("abc\0\x01", 5), -1, "abc"},
        {"marker beyond what is available", std::string("abc\0\x01xyz\0", 9), 4, "abc"},
        {"no NUL before the table's end", std::string("Oboe"), -1, "Oboe"},
        {"UTF-8 no single-byte set holds", std::string("x\0\x01\xE6\x97\xA5\xE6\x9C\xAC\0", 10), -1, "x"},
        {"malformed UTF-8 tail", std::string("y\0\x01\xFF\xFE\0", 6), -1, "y"},
    };
    for (const Case &c : cases) {
        // Starting at -1 shows that the call itself sets 0.
        int16_t charset = -1;
        EXPECT_EQ(read_back(c.table, 0, &charset, c.available), c.text) << c.what;
        EXPECT_EQ(charset, 0) << c.what;
    }
}

TEST(NiffTextStorage, NothingIsAppendedThatDoesNotFit)
{
    // Text and NUL take four of the six bytes. The marker would leave one, while three Greek
    // letters need six in UTF-8.
    char small[6] = "\xE1\xE2\xE3";
    int32_t count = 7;
    EXPECT_EQ(cstring_to_utf8_storage(small, 161, &count, sizeof small), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(small[4], 0) << "the buffer behind the text is untouched";
    char unknown[32] = "abc";
    // Room is ample here, so the refusal comes from the character set alone.
    EXPECT_EQ(cstring_to_utf8_storage(unknown, 77, &count, sizeof unknown), 0) << "a set with no code page";
}

} // namespace

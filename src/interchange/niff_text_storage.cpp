// Texts of the NIFF string table in a character set other than the default
// one: the text in its own character set and its NUL, the marker byte 0x01,
// then the same text in UTF-8 with its NUL. Readers that know nothing of the
// marker see the plain text.
#include "interchange/niff_import.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>

namespace {

constexpr char STORAGE_MARKER = 0x01;
constexpr size_t MAX_UTF16_CHARS = 1000;
constexpr size_t MAX_UTF8_BYTES = 3000;
constexpr size_t MAX_PLAIN_BYTES = 250;

struct CharsetPage {
    int16_t charset;
    const char *encoding;
};
// The character sets read back, in the order they are tried.
constexpr CharsetPage charset_pages[] = {
    {0, "CP1252"},   {128, "CP932"},  {129, "CP949"},  {134, "CP936"},
    {136, "CP950"},  {161, "CP1253"}, {162, "CP1254"}, {177, "CP1255"},
    {178, "CP1256"}, {186, "CP1257"}, {204, "CP1251"}, {222, "CP874"},
};

const char *encoding_of(int16_t charset)
{
    for (const CharsetPage &c : charset_pages)
        if (c.charset == charset)
            return c.encoding;
    return nullptr;
}

// Converts all of in; false when a character has no form in the target or
// the result would pass limit bytes.
bool convert(const char *to, const char *from, const std::string &in, std::string *out, size_t limit)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return false;
    std::string result(limit, '\0');
    char *src = const_cast<char *>(in.data());
    size_t src_left = in.size();
    char *dst = result.data();
    size_t dst_left = limit;
    bool ok = iconv(cd, &src, &src_left, &dst, &dst_left) != size_t(-1) && src_left == 0;
    ok = ok && iconv(cd, nullptr, nullptr, &dst, &dst_left) != size_t(-1);
    iconv_close(cd);
    if (!ok)
        return false;
    result.resize(limit - dst_left);
    *out = std::move(result);
    return true;
}

size_t utf8_characters(const std::string &s)
{
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

} // namespace

int16_t cstring_to_utf8_storage(char *text, int16_t charset, int32_t *utf8_count, int32_t room)
{
    *utf8_count = 0;
    const char *encoding = encoding_of(charset);
    if (!text || !encoding || room <= 0)
        return 0;
    const size_t length = strnlen(text, size_t(room));
    if (length >= size_t(room))
        return 0;
    std::string plain(text, length), utf8;
    if (!convert("UTF-8", encoding, plain, &utf8, MAX_UTF8_BYTES - 1) || utf8_characters(utf8) > MAX_UTF16_CHARS - 1)
        return 0;
    // text, NUL, marker, UTF-8 text, NUL
    if (length + 2 + utf8.size() + 1 > size_t(room))
        return 0;
    text[length + 1] = STORAGE_MARKER;
    std::memcpy(text + length + 2, utf8.c_str(), utf8.size() + 1);
    *utf8_count = int32_t(utf8.size() + 1);
    return 1;
}

int16_t utf8_storage_to_cstring(const char *stored, int32_t available, char *out, int32_t out_size,
                                int16_t *charset)
{
    *charset = 0;
    if (out_size <= 0)
        return 0;
    out[0] = '\0';
    if (!stored || available <= 0)
        return 0;
    // A string with no NUL before the table's end ends there.
    const size_t length = strnlen(stored, size_t(available));
    const size_t copied = std::min(length, size_t(out_size - 1));
    std::memcpy(out, stored, copied);
    out[copied] = '\0';
    if (int32_t(length) + 1 >= available || stored[length + 1] != STORAGE_MARKER)
        return 1;
    const char *tail = stored + length + 2;
    const size_t tail_room = size_t(available) - length - 2;
    std::string utf8(tail, strnlen(tail, tail_room));
    if (utf8.empty())
        return 1;
    std::string check;
    if (utf8_characters(utf8) > MAX_UTF16_CHARS - 1 || !convert("UTF-16LE", "UTF-8", utf8, &check, 4 * MAX_UTF16_CHARS))
        return 1;
    const size_t characters = utf8_characters(utf8);
    for (const CharsetPage &c : charset_pages) {
        std::string bytes;
        // One byte per character and nothing replaced: the set holds the text.
        if (!convert(c.encoding, "UTF-8", utf8, &bytes, MAX_PLAIN_BYTES) || bytes.size() != characters)
            continue;
        const size_t n = std::min(bytes.size(), size_t(out_size - 1));
        std::memcpy(out, bytes.data(), n);
        out[n] = '\0';
        *charset = c.charset;
        return 1;
    }
    return 1;
}

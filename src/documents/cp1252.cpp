/*
 * Converts text one unit at a time: the two string functions pass each byte or UTF-16 unit to the
 * character functions, which share one table for 0x80..0x9F.
 */
#include "documents/cp1252.h"

#include <cstring>

namespace {

// 0x80..0x9F, where the code page differs from Latin-1.
constexpr char16_t high_controls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t cp1252_to_unicode(unsigned char c)
{
    if (c >= 0x80 && c <= 0x9F)
        return high_controls[c - 0x80];
    return c;
}

int unicode_to_cp1252(char16_t u)
{
    // U+0080..U+009F must go through the table: U+0081 is found at index 1 and gives 0x81, but
    // U+0080 has no entry and gives -1.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (high_controls[i] == u)
            return 0x80 + i;
    return -1;
}

QString cp1252_to_qstring(const char *text, qsizetype length)
{
    if (!text)
        return {};
    // A given length is taken as it is, so NULs inside it are kept.
    if (length < 0)
        length = qsizetype(std::strlen(text));
    QString out;
    out.reserve(length);
    for (qsizetype i = 0; i < length; ++i)
        out.append(QChar(cp1252_to_unicode(static_cast<unsigned char>(text[i]))));
    return out;
}

QByteArray qstring_to_cp1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        int c = unicode_to_cp1252(ch.unicode());
        out.append(char(c < 0 ? '?' : c));
    }
    return out;
}

/*
 * Converts between Unicode and the one-byte or multi-byte text the program stores. The western
 * page goes through a reverse table built from code_page_text, so both directions agree; the other
 * character sets go through iconv under the name windows_code_page gives. Reading falls back to
 * the western page when a conversion fails, and writing puts '?' for what has no code.
 */
#include "toolbox/code_page.h"

#include "toolbox/fonts.h"

#include <QStringDecoder>

#include <iconv.h>

#include <cstring>
#include <map>

QByteArray qstring_to_code_page(const QString &text)
{
    // The code page differs from Latin-1 only in 0x80 to 0x9F.
    static const std::map<char16_t, char> high = [] {
        // Inverts code_page_text byte by byte, once, on the first call; for example byte 0x80 is
        // stored under U+20AC, the euro sign.
        std::map<char16_t, char> m;
        for (int b = 0x80; b < 0xA0; ++b) {
            char byte = char(b);
            m[code_page_text(&byte, 1).at(0).unicode()] = byte;
        }
        return m;
    }();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        char16_t u = c.unicode();
        auto it = high.find(u);
        // The table goes first because its characters lie mostly above 0xFF: U+20AC gives 0x80,
        // while U+00E9 is not in it and keeps its value 0xE9.
        if (it != high.end())
            bytes.append(it->second);
        else if (u < 0x80 || (u >= 0xA0 && u < 0x100))
            bytes.append(char(u));
        else
            bytes.append('?');
    }
    return bytes;
}

QString display_text(const char *bytes, qsizetype length)
{
    if (!bytes)
        return {};
    // A negative length means the bytes end at a zero.
    if (length < 0)
        length = qsizetype(std::strlen(bytes));
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder works only when its result is converted to QString, so this assignment must come
    // before hasError is asked.
    QString text = utf8(QByteArrayView(bytes, length));
    return utf8.hasError() ? code_page_text(bytes, length) : text;
}

namespace {

const char *windows_code_page(int charset)
{
    static const struct {
        int charset;
        const char *code_page;
    } code_pages[] = {
        {77, "MACINTOSH"}, {128, "CP932"},  {129, "CP949"},  {134, "CP936"},  {136, "CP950"},
        {161, "CP1253"},   {162, "CP1254"}, {163, "CP1258"}, {177, "CP1255"}, {178, "CP1256"},
        {186, "CP1257"},   {204, "CP1251"}, {222, "CP874"},  {238, "CP1250"},
    };
    for (const auto &c : code_pages)
        if (c.charset == charset)
            return c.code_page;
    // Null also stands for sets 0, 1 and 2, so callers test for the symbol set themselves.
    return nullptr;
}

constexpr int SYMBOL_CHARSET = 2;

// iconv over a whole buffer; false when a byte sequence has no conversion.
bool convert(const char *to, const char *from, const QByteArray &in, QByteArray *out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return false;
    // Four bytes of output for each input byte plus 16: 10 bytes get 56.
    out->resize(in.size() * 4 + 16);
    char *src = const_cast<char *>(in.constData());
    char *dst = out->data();
    size_t left = size_t(in.size()), room = size_t(out->size());
    // A nonnegative result counts inexact conversions and is still success.
    const bool ok = iconv(cd, &src, &left, &dst, &room) != size_t(-1) && left == 0;
    iconv_close(cd);
    // room is what iconv left unused: 56 less 44 keeps 12 bytes. After a failure out holds a
    // partial result.
    out->resize(out->size() - qsizetype(room));
    return ok;
}

} // namespace

QString charset_text(const char *bytes, qsizetype length, int charset)
{
    if (!bytes)
        return {};
    if (length < 0)
        length = qsizetype(std::strlen(bytes));
    if (charset == SYMBOL_CHARSET)
        return QString::fromLatin1(bytes, length);
    const char *code_page = windows_code_page(charset);
    QByteArray utf8;
    if (code_page && convert("UTF-8", code_page, QByteArray(bytes, length), &utf8))
        return QString::fromUtf8(utf8);
    return code_page_text(bytes, length);
}

QByteArray qstring_to_charset(const QString &text, int charset)
{
    const char *code_page = windows_code_page(charset);
    if (charset != SYMBOL_CHARSET && !code_page)
        return qstring_to_code_page(text);
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size();) {
        // One character at a time, so that one without a code gives '?'.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // A surrogate pair stays together, since half of one has no UTF-8 form.
        const QString c = text.mid(i, n);
        i += n;
        if (charset == SYMBOL_CHARSET) {
            bytes.append(c.at(0).unicode() < 256 ? char(c.at(0).unicode()) : '?');
            continue;
        }
        QByteArray coded;
        bytes.append(convert(code_page, "UTF-8", c.toUtf8(), &coded) && !coded.isEmpty() ? coded : QByteArray("?"));
    }
    return bytes;
}

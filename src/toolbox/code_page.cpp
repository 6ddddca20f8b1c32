#include "toolbox/code_page.h"

#include "toolbox/fonts.h"

#include <QStringDecoder>

#include <cstring>
#include <map>

QByteArray qstring_to_code_page(const QString &text)
{
    // The code page differs from Latin-1 only in 0x80 to 0x9F.
    static const std::map<char16_t, char> high = [] {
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
    if (length < 0)
        length = qsizetype(std::strlen(bytes));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(QByteArrayView(bytes, length));
    return utf8.hasError() ? code_page_text(bytes, length) : text;
}

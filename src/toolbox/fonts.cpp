#include "toolbox/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct FixedFont {
    const char *face;
    int16_t number;
    int16_t also;  // a second number older documents use for the same face
};

constexpr FixedFont fixed_fonts[] = {
    {"Symbol", -6, 23},       {"Times New Roman", -5, 20}, {"Trevane", -4, 243},
    {"Sonata", -3, 14940},    {"Pirn", -2, 216},           {"Vosk", -1, 215},
    {"Arial", 3, 0},          {"Zapf Dingbats", 13, 0},    {"Bookman", 14, 0},
    {"Helvetica-Narrow", 15, 0}, {"Palatino", 16, 0},      {"Zapf Chancery", 18, 0},
    {"Helvetica", 21, 0},     {"Courier New", 22, 0},      {"Avant Garde", 33, 0},
    {"New Century Schlbk", 34, 0},
};

struct FontEntry {
    std::string face;
    int16_t number;
};

constexpr size_t font_table_size = 1000;
std::vector<FontEntry> font_table;

void copy_face(char *dst, const char *src)
{
    std::strncpy(dst, src, 31);
    dst[31] = '\0';
}

}  // namespace

int16_t hash_font_name(const char *name)
{
    uint16_t h = 0;
    for (const char *c = name; *c; ++c)
        h = uint16_t((h ^ uint16_t(int16_t(int8_t(*c)))) * 2);
    int number = h & 0x7FFF;
    if (number < 1000)
        number += 1000;
    return int16_t(number);
}

bool font_name_to_number(const char *name, int16_t *num)
{
    for (const FixedFont &f : fixed_fonts)
        if (std::strcmp(f.face, name) == 0) {
            *num = f.number;
            return true;
        }
    *num = hash_font_name(name);
    return false;
}

void fill_font_table(const QStringList &families)
{
    // Past 980 faces only the faces documents name by number are added, so
    // a machine with thousands of faces cannot push out the program's own.
    constexpr size_t open_entries = 980;
    font_table.clear();
    for (const QString &family : families) {
        std::string face = family.toStdString().substr(0, 31);
        int16_t number;
        bool known = font_name_to_number(face.c_str(), &number);
        if (font_table.size() < open_entries || (known && font_table.size() < font_table_size))
            font_table.push_back({face, number});
    }
    std::sort(font_table.begin(), font_table.end(),
              [](const FontEntry &a, const FontEntry &b) { return a.face < b.face; });
    font_table.erase(std::unique(font_table.begin(), font_table.end(),
                                 [](const FontEntry &a, const FontEntry &b) { return a.face == b.face; }),
                     font_table.end());
}

void InitFonts()
{
    fill_font_table(QFontDatabase::families());
}

void GetFNum(MacString name, int16_t *num)
{
    for (const FontEntry &e : font_table)
        if (e.face == name.text) {
            *num = e.number;
            return;
        }
    // A face the program draws with a substitute family (Times New Roman as
    // Liberation Serif) is not in the table, but a text given that face must
    // get its number back, or a saved text would name whatever face has
    // number 0.
    *num = face_number(name.text);
}

void GetFontName(int16_t num, char *name)
{
    for (const FixedFont &f : fixed_fonts)
        if (f.number == num || (f.also && f.also == num)) {
            copy_face(name, f.face);
            return;
        }
    for (const FontEntry &e : font_table)
        if (e.number == num) {
            copy_face(name, e.face.c_str());
            return;
        }
    copy_face(name, "Courier New");
}

int font_table_count()
{
    return int(font_table.size());
}

const char *font_table_face(int index)
{
    return index >= 0 && index < int(font_table.size()) ? font_table[size_t(index)].face.c_str() : "";
}

namespace {

struct Face {
    const char *name;
    int16_t fixed;    // 0: numbered by the hash of its name
    int16_t also;     // a second number documents may carry for it
    const char *substitute; // the family drawing it where the face itself is missing
    char16_t probe;   // a character the substitute must map, 0 for none
};

// Liberation Serif has the metrics of Times New Roman, so text keeps its
// widths; the URW face carries the Symbol font's repertoire, and of its
// installed variants the one that maps Greek by Unicode is taken, since
// Symbol text is drawn through Unicode; Geneva is a plain sans face.
const Face faces[] = {
    {"Vosk", -1, 215, nullptr, 0},
    {"Pirn", -2, 216, nullptr, 0},
    {"Sonata", -3, 14940, nullptr, 0},
    {"Times New Roman", -5, 20, "Liberation Serif", 0},
    {"Symbol", -6, 23, "Standard Symbols PS", u'α'},
    {"Geneva", 0, 0, "DejaVu Sans", 0},
    {"Simplified Music Notation", 0, 0, nullptr, 0},
};

// The installed family of that name. A face installed from several files
// is listed once per foundry ("Name [foundry]"); the first variant that maps
// `probe` is taken, else the first variant.
QString installed(const char *family, char16_t probe = 0)
{
    if (!family)
        return {};
    const QString want = QString::fromUtf8(family);
    QString first;
    for (const QString &f : QFontDatabase::families()) {
        if (f != want && !(f.startsWith(want + " [") && f.endsWith(']')))
            continue;
        if (!probe || QRawFont::fromFont(QFont(f)).supportsCharacter(QChar(probe)))
            return f;
        if (first.isEmpty())
            first = f;
    }
    return first;
}

QString installed_family(const Face &face)
{
    QString family = installed(face.name);
    return family.isEmpty() ? installed(face.substitute, face.probe) : family;
}

int16_t number_of(const Face &face)
{
    return face.fixed ? face.fixed : hash_font_name(face.name);
}

} // namespace

int16_t face_number(const char *face)
{
    for (const Face &f : faces)
        if (std::strcmp(f.name, face) == 0)
            return installed_family(f).isEmpty() ? 0 : number_of(f);
    return installed(face).isEmpty() ? 0 : hash_font_name(face);
}

QString drawing_family(const char *face)
{
    for (const Face &f : faces)
        if (std::strcmp(f.name, face) == 0) {
            QString family = installed_family(f);
            if (!family.isEmpty())
                return family;
        }
    return QString::fromLatin1(face);
}

QString face_family(int16_t number)
{
    if (number == 0)
        return {};
    for (const Face &f : faces)
        if (number == number_of(f) || (f.also && number == f.also))
            return installed_family(f);
    return {};
}

// The Symbol font's encoding, as the standard glyph list maps its glyph
// names: Greek letters, arrows and operators have Unicode homes; the pieces
// of large braces, brackets, parentheses and integrals, and the sans and serif
// variants of the registered, copyright and trademark signs, sit in the
// private code points the glyph list gives them, which is where the Symbol
// substitute face maps them too.
static const char16_t symbol_encoding[224] = {
    // 0x20
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B,
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,
    // 0x30
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    // 0x40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    // 0x50
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    // 0x60
    0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    // 0x70
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,
    // 0x80 - 0x9F: not defined
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    // 0xB0
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0xF8E6, 0xF8E7, 0x21B5,
    // 0xC0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    // 0xD0
    0x2220, 0x2207, 0xF6DA, 0xF6D9, 0xF6DB, 0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    // 0xE0
    0x25CA, 0x2329, 0xF8E8, 0xF8E9, 0xF8EA, 0x2211, 0xF8EB, 0xF8EC,
    0xF8ED, 0xF8EE, 0xF8EF, 0xF8F0, 0xF8F1, 0xF8F2, 0xF8F3, 0xF8F4,
    // 0xF0
    0, 0x232A, 0x222B, 0x2320, 0xF8F5, 0x2321, 0xF8F6, 0xF8F7,
    0xF8F8, 0xF8F9, 0xF8FA, 0xF8FB, 0xF8FC, 0xF8FD, 0xF8FE, 0,
};

char16_t symbol_to_unicode(uint8_t code)
{
    return code < 0x20 ? 0 : symbol_encoding[code - 0x20];
}

QString private_font_text(const char *bytes, int length)
{
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; i++)
        text += QChar(0xF000 + static_cast<uint8_t>(bytes[i]));
    return text;
}

QString symbol_font_text(const char *bytes, int length)
{
    QString text;
    for (int i = 0; i < length; i++)
        if (char16_t c = symbol_to_unicode(static_cast<uint8_t>(bytes[i])))
            text += QChar(c);
    return text;
}

QString code_page_text(const char *bytes, qsizetype length)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text = QString::fromLatin1(bytes, length);
    for (QChar &c : text)
        if (c.unicode() >= 0x80 && c.unicode() < 0xA0)
            c = QChar(high[c.unicode() - 0x80]);
    return text;
}

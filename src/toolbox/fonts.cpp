#include "toolbox/fonts.h"

#include <QFontDatabase>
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

void InitFonts()
{
    font_table.clear();
    for (const QString &family : QFontDatabase::families()) {
        if (font_table.size() >= font_table_size)
            break;
        std::string face = family.toStdString().substr(0, 31);
        int16_t number;
        font_name_to_number(face.c_str(), &number);
        font_table.push_back({face, number});
    }
    std::sort(font_table.begin(), font_table.end(),
              [](const FontEntry &a, const FontEntry &b) { return a.face < b.face; });
    font_table.erase(std::unique(font_table.begin(), font_table.end(),
                                 [](const FontEntry &a, const FontEntry &b) { return a.face == b.face; }),
                     font_table.end());
}

void GetFNum(MacString name, int16_t *num)
{
    for (const FontEntry &e : font_table)
        if (e.face == name.text) {
            *num = e.number;
            return;
        }
    *num = 0;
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

// Stored text back to the escapes it was typed with, so that reopening a
// text shows "\mf" and not the glyph.
#include "annotations/escape_table.h"

#include <cstdlib>
#include <cstring>

#include "annotations/annotations_services.h"
#include "model/fields.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"

namespace {

// Cache slots of an entry: values 3-6 the first glyph, 7-10 the second.
enum { FONT = 0, CHAR = 1, SIZE = 2, Y = 3 };
int16_t &cached(EscapeEntry &e, int glyph, int what) { return e.value[2 + 4 * glyph + what]; }

// The editor shows a converted text at this size; "\1" and "\2" step from it.
constexpr int16_t CONVERTED_SIZE = 12;

struct OutputState {
    uint8_t style = 0;
    EscapeEntry *match = nullptr;
    const EscapeEntry *glyph_mode = nullptr;
    int16_t size = CONVERTED_SIZE;
    int16_t font = 0; // the font code ordinary characters are in so far
    EscapeEntry *modes[2] = {};
    const EscapeEntry *smaller = nullptr, *larger = nullptr;
} out;

bool first_glyph_is(EscapeEntry &e, uint8_t c, int16_t font)
{
    return uint8_t(cached(e, 0, CHAR)) == c && cached(e, 0, FONT) == font;
}

// The entry whose glyph c stands for, its name or the part of it that
// follows the previous escape; NULL for an ordinary character.
const char *escape_for(uint8_t c, Node run)
{
    const int16_t font = int16_t(xtextfont(run));
    for (int i = ESCAPE_COUNT - 1; i >= 0; --i) {
        EscapeEntry &e = escape_table[i];
        if (escape_class(e) != GLYPH)
            continue;
        const bool alteration = e.value[1] == -3 && cached(e, 0, SIZE) == int8_t(xtextsize(run)) &&
                                cached(e, 0, Y) == int8_t(xsuper(run));
        if (first_glyph_is(e, c, font) && (e.value[1] == 0 || alteration)) {
            out.match = &e;
            return e.name;
        }
        if (e.value[1] > 0 && out.match && uint8_t(cached(e, 1, CHAR)) == c && cached(e, 1, FONT) == font &&
            first_glyph_is(e, uint8_t(cached(*out.match, 0, CHAR)),
                           cached(*out.match, 0, FONT))) {
            const char *rest = e.name + std::strlen(out.match->name);
            out.match = &e;
            return rest;
        }
    }
    return nullptr;
}

void write_ordinary(std::string &buffer, uint8_t c, Node run)
{
    const int16_t super = int16_t(int8_t(xsuper(run)));
    if (super) {
        for (EscapeEntry *m : out.modes)
            if (m && m != out.glyph_mode && cached(*m, 0, Y) == super) {
                buffer += m->name;
                out.glyph_mode = m;
                break;
            }
    } else if (out.glyph_mode) {
        buffer += out.glyph_mode->name;
        out.glyph_mode = nullptr;
    }
    // A run in another font was typed after a font switch.
    const int16_t font = int16_t(xtextfont(run));
    if (!out.glyph_mode && font != out.font)
        for (const EscapeEntry &e : escape_table)
            if (escape_class(e) == FONT_SWITCH && e.value[1] == font) {
                buffer += e.name;
                out.font = font;
                break;
            }
    const int16_t size = int16_t(int8_t(xtextsize(run)));
    if (!out.glyph_mode && out.smaller && out.larger) {
        const int16_t step = out.larger->value[1];
        while (std::abs(size - out.size) > step / 2) {
            const EscapeEntry *e = size < out.size ? out.smaller : out.larger;
            buffer += e->name;
            out.size = int16_t(out.size + e->value[1]);
        }
    }
    buffer += char(c);
    out.match = nullptr;
}

} // namespace

int16_t text_to_editor(std::string *buffer, Node tparam, Node note, const std::string &text)
{
    if (!buffer) {
        if (!xbackslash(tparam))
            return 0;
        out = OutputState{};
        int modes = 0;
        for (EscapeEntry &e : escape_table) {
            const EscapeClass c = escape_class(e);
            if (c == GLYPH || c == GLYPH_MODE)
                for (int g = 0; g < 2; ++g) {
                    if (e.value[g] <= 0)
                        continue;
                    const ParamChar p = xval_char(e.value[g], note, nullptr);
                    cached(e, g, FONT) = p.font;
                    cached(e, g, CHAR) = p.ch;
                    cached(e, g, SIZE) = p.size;
                    cached(e, g, Y) = p.y;
                }
            if (c == GLYPH_MODE && modes < 2)
                out.modes[modes++] = &e;
            if (c == SIZE_CHANGE)
                (e.value[1] < 0 ? out.smaller : out.larger) = &e;
        }
        out.font = anno_text_font(tparam);
        return OrlanToMacFont(out.font);
    }
    const uint8_t face = uint8_t(xtextface(tparam));
    for (const EscapeEntry &e : escape_table)
        if (escape_class(e) == STYLE_TOGGLE && ((out.style ^ face) & e.value[1]))
            *buffer += e.name;
    out.style = face;
    for (char ch : text) {
        const auto c = uint8_t(ch);
        if (const char *name = escape_for(c, tparam))
            *buffer += name;
        else
            write_ordinary(*buffer, c, tparam);
    }
    return buffer->find('\\') != std::string::npos;
}

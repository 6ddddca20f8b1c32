// The escape table and the matcher that reads typed text through it.
#include "annotations/escape_table.h"

#include <cstring>

#include "engine/param_draw.h"
#include "params/param_lookup.h"

// Matching tries the entries from the last to the first, so a longer name
// wins over its prefix only when it stands later: the order is the rule.
EscapeEntry escape_table[ESCAPE_COUNT] = {
    {"\\+", {587, 0}},    {"\\++", {591, -3}},  {"\\-", {585, 0}},     {"\\--", {590, -3}},
    {"\\*", {607, 0}},    {"\\b", {-1, 1}},     {"\\e", {15, 0}},      {"\\ed", {15, 22}},
    {"\\edd", {15, 23}},  {"\\f", {47, 0}},     {"\\ff", {48, 0}},     {"\\fff", {49, 0}},
    {"\\ffff", {50, 0}},  {"\\g", {663, -2}},   {"\\h", {13, 0}},      {"\\hd", {13, 582}},
    {"\\hdd", {13, 583}}, {"\\i", {-1, 2}},     {"\\VOSK", {-5, -1}},  {"\\mf", {46, 0}},
    {"\\mp", {45, 0}},    {"\\p", {44, 0}},     {"\\ped", {606, 0}},   {"\\pp", {43, 0}},
    {"\\ppp", {42, 0}},   {"\\pppp", {41, 0}},  {"\\q", {14, 0}},      {"\\qd", {14, 582}},
    {"\\qdd", {14, 583}}, {"\\s", {16, 0}},     {"\\sd", {16, 22}},    {"\\sdd", {16, 23}},
    {"\\SONATA", {-5, -3}}, {"\\SYMBOL", {-5, -6}}, {"\\TIMES", {-5, -5}}, {"\\PIRN", {-5, -2}},
    {"\\t", {17, 0}},     {"\\td", {17, 22}},   {"\\tdd", {17, 23}},   {"\\u", {592, -2}},
    {"\\w", {12, 0}},     {"\\wd", {12, 582}},  {"\\wdd", {12, 583}},  {"\\'", {670, 0}},
    {"\\\"", {671, 0}},   {"\\1", {-4, -4}},    {"\\2", {-4, 4}},
};

// Only the listed values decide. The first value settles toggles, fonts and sizes; otherwise it is
// a glyph parameter, and a second value of -2 makes it a mode. So {663, -2} is GLYPH_MODE, while
// {587, 0} and {591, -3} are both GLYPH.
EscapeClass escape_class(const EscapeEntry &e)
{
    switch (e.value[0]) {
    case -1: return STYLE_TOGGLE;
    case -5: return FONT_SWITCH;
    case -4: return SIZE_CHANGE;
    default: return e.value[1] == -2 ? GLYPH_MODE : GLYPH;
    }
}

namespace {

// Carried from one match_text_escape call to the next, since each call yields one character.
// Without the reset by a null position, the styles and sizes of one text would run on into the
// next.
struct MatcherState {
    ParamChar pending{};   // second glyph of the last escape; active when ch != 0
    int16_t size_adjust = 0;
    int16_t font_override = 0;
    int16_t style_mask = 0;
    ParamChar glyph_mode{}; // active when ch != 0
    int16_t glyph_mode_entry = -1;
} state;

const EscapeEntry *longest_match(const char *position)
{
    // For "\hdx" the scan meets "\hd" before "\h" and leaves only the x. A null result makes the
    // caller treat the backslash as an ordinary character.
    for (int i = ESCAPE_COUNT - 1; i >= 0; --i) {
        const EscapeEntry &e = escape_table[i];
        // strncmp stops at the text's NUL: no name is compared past it.
        if (std::strncmp(position, e.name, std::strlen(e.name)) == 0)
            return &e;
    }
    return nullptr;
}

// Parameter glyph sizes are point sizes; the editor shows screen sizes.
ParamChar glyph_of(int16_t param, Node note)
{
    ParamChar c = xval_char(param, note, nullptr);
    c.size = uint8_t(scaled_size(int16_t(c.size)));
    return c;
}

} // namespace

// A glyph held back by the previous call comes out first. Otherwise leading escapes are consumed
// until a glyph escape or a plain character supplies the output.
int16_t match_text_escape(const char *position, ParamChar *out, Node note)
{
    if (!position) {
        state = MatcherState{};
        return 0;
    }
    // The position is not read here. The 1 returned is the character that the previous call left
    // uncounted, so the caller's position ends up just past the escape.
    if (state.pending.ch) {
        const int16_t size = int16_t(state.size_adjust + state.pending.size);
        out->ch = state.pending.ch;
        out->font = state.pending.font;
        out->size = uint8_t(size > 0 ? size : 1);
        out->x = state.pending.x;
        out->y = state.pending.y;
        state.pending = {};
        return 1;
    }
    int16_t count = 0;
    const EscapeEntry *glyph = nullptr;
    // Several escapes may precede one character: "\b\1x" returns 5 (2 + 2 + 1) and yields x, with
    // style bit 1 flipped and the size lowered by 4.
    while (*position == '\\') {
        const EscapeEntry *e = longest_match(position);
        if (!e)
            break;
        switch (escape_class(*e)) {
        // Exclusive or, so a second "\b" undoes the first.
        case STYLE_TOGGLE: state.style_mask = int16_t(state.style_mask ^ e->value[1]); break;
        case FONT_SWITCH: state.font_override = e->value[1]; break;
        case SIZE_CHANGE: state.size_adjust = int16_t(state.size_adjust + e->value[1]); break;
        case GLYPH_MODE:
            // The same escape typed again ends its mode, while a different mode escape replaces
            // the current one. The table index tells the two cases apart.
            if (state.glyph_mode.ch && state.glyph_mode_entry == int16_t(e - escape_table)) {
                state.glyph_mode = {};
                state.glyph_mode_entry = -1;
            } else {
                state.glyph_mode = glyph_of(e->value[0], note);
                state.glyph_mode_entry = int16_t(e - escape_table);
            }
            break;
        case GLYPH: glyph = e; break;
        }
        const auto length = int16_t(std::strlen(e->name));
        position += length;
        count = int16_t(count + length);
        if (glyph)
            break;
    }
    if (glyph) {
        const ParamChar g = glyph_of(glyph->value[0], note);
        out->ch = g.ch;
        out->font = g.font;
        out->size = g.size;
        out->x = g.x;
        out->y = g.y;
        // A positive second value is another glyph parameter. "\qd" is {14, 582}: this call
        // returns 2 with glyph 14, and the next returns 1 with glyph 582, three characters in all.
        if (glyph->value[1] > 0) {
            state.pending = glyph_of(glyph->value[1], note);
            // The pending glyph's own call consumes the escape's last character.
            --count;
        }
    } else {
        // At the end of the text this is the NUL, which is not counted, so the result covers only
        // the escapes just consumed.
        out->ch = uint8_t(*position);
        if (state.glyph_mode.ch) {
            out->font = state.glyph_mode.font;
            out->size = state.glyph_mode.size;
            out->x = state.glyph_mode.x;
            out->y = state.glyph_mode.y;
            // Only the first character after the mode escape gets the horizontal offset; later
            // ones keep just the vertical one.
            state.glyph_mode.x = 0;
            state.size_adjust = 0;
        } else {
            // Kept at 1 or more, because a negative size would wrap in the uint8_t: 10 - 12 gives
            // 1 rather than 254.
            const int16_t size = int16_t(out->size + state.size_adjust);
            out->size = uint8_t(size > 0 ? size : 1);
            if (state.font_override)
                out->font = state.font_override;
        }
        if (*position)
            ++count;
    }
    // The toggles work against the seeded style, so a toggle switches off a style bit that the
    // base text already has.
    out->style = uint8_t(out->style ^ state.style_mask);
    return count;
}

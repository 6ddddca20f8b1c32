// Tempo marks: a note-value glyph, optional dots, "=" and a number, read
// from a text annotation and its continuation runs in other styles.
#include "midi/playback.h"

#include <algorithm>
#include <cmath>

#include "annotations/annotations_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

namespace {

// A tempo read from the text is held here: digits accumulate without
// limit, and a tiny tempo would make huge lengths and rates.
constexpr double MIN_TEMPO = 1.0, MAX_TEMPO = 10000.0;

// next_text_char gets all three fields by address, so tparam can move along with the text; font()
// therefore has to be asked at each character.
struct TextCursor {
    Node tparam, text;
    int16_t index;
    bool next() { return next_text_char(&tparam, &text, &index) != 0; }
    uint8_t ch() const { return uint8_t(xtext(text, index)); }
    int16_t font() const { return int16_t(xtextfont(tparam)); }
};

// Code and font must both match, so an ordinary letter that shares a glyph's code is not taken for
// one.
bool is_glyph(const TextCursor &c, Node note, int16_t param)
{
    ParamChar p = xval_char(param, note, nullptr);
    return c.ch() == p.ch && c.font() == p.font;
}

// The outputs are written only on success, so read_tempo_mark can try a second run after a failed
// one.
bool read_run(Node note, Node anno, double *tempo, int16_t *unit, int16_t *dots)
{
    Node first = next(anno);
    if (first && raw_kind(first) == PDATA)
        first = next(first);
    if (!first || raw_kind(first) != TEXT)
        return false;
    TextCursor c{anno, first, -1};
    if (!c.next())
        return false;
    int16_t u = 0;
    // The third glyph gives u = 3, which tempo_to_rate turns into a quarter of a whole note.
    for (int16_t i = 0; i < 6 && !u; ++i)
        if (is_glyph(c, note, int16_t(PARAM_TEMPO_WHOLE_NOTE + i)))
            u = int16_t(i + 1);
    if (!u)
        return false;
    int16_t d = 0;
    double value = 0, scale = 0.1;
    bool in_number = false, decimals = false, digit_seen = false;
    while (c.next()) {
        uint8_t ch = c.ch();
        if (!in_number) {
            if (is_glyph(c, note, PARAM_DOT_KERNED_LEFT_TEMPO) || is_glyph(c, note, PARAM_DOT_TEMPO_MARKINGS_QD))
                d = 1;
            else if (is_glyph(c, note, PARAM_DOUBLE_DOT_KERNED_LEFT) ||
                     is_glyph(c, note, PARAM_DOUBLE_DOT_TEMPO_MARKINGS))
                d = 2;
            else if (ch == '=')
                in_number = true;
            continue;
        }
        if (ch >= '0' && ch <= '9') {
            // In 72.5 the 5 adds 5 * 0.1 to 72. The cap keeps a long row of digits finite until
            // the final clamp.
            if (decimals)
                value += (ch - '0') * scale, scale /= 10;
            else
                value = std::min(value * 10 + (ch - '0'), MAX_TEMPO * 10);
            digit_seen = true;
        } else if (ch == '.' && digit_seen && !decimals) {
            decimals = true;
        } else if (value != 0) {
            // Before a nonzero value other characters are skipped, so "= c. 80" gives 80;
            // afterwards the first one ends the number, so "80-84" gives 80 too.
            break;
        }
    }
    if (value == 0)
        return false;
    *tempo = std::clamp(value, MIN_TEMPO, MAX_TEMPO);
    *unit = u;
    *dots = d;
    return true;
}

} // namespace

// Ticks per millisecond, with 65536 ticks to a whole note. Tempo 120, unit 3 and speed 1 give
// 65536 * 120 / (60000 * 4) = 32.768; one dot makes that 49.152.
double tempo_to_rate(double tempo, int16_t unit, int16_t dots, double speed)
{
    double rate = 65536.0 * tempo * speed / (60000.0 * std::ldexp(1.0, std::clamp<int>(unit, 1, 6) - 1));
    if (dots == 1)
        rate *= 1.5;
    else if (dots == 2)
        rate *= 1.75;
    return rate;
}

bool read_tempo_mark(Node note, Node anno, double *tempo, int16_t *unit, int16_t *dots)
{
    if (!anno || kind(anno) != TPARAM)
        return false;
    // Only the first TPARAM ahead of the next note can be the fallback, and only when xadjacent is
    // set on it.
    Node fallback = NIL;
    for (Node n = next(anno); n && kind(n) != NOTE; n = next(n))
        if (kind(n) == TPARAM) {
            fallback = xadjacent(n) ? n : NIL;
            break;
        }
    if (read_run(note, anno, tempo, unit, dots))
        return true;
    return fallback && read_run(note, fallback, tempo, unit, dots);
}

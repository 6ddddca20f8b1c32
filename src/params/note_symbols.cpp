/*
 * Chooses the parameter that holds the glyph of a note head or rest, and the one for the point
 * where a stem meets its head. note_symbol_param settles the duration through shown_value, which
 * may replace a tremolo note's own value, then reads the rest table or passes the head shape to
 * xnotehead_to_char. The tables are indexed by duration code, and a glyph result of 0 means there
 * is no symbol.
 */
#include "params/note_symbols.h"

#include "model/fields.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "params/param_numbers.h"

#include <algorithm>
#include <array>

namespace {

// Parameters by duration code 0 (double whole) to 8 (128th).
using ByDuration = std::array<int16_t, 9>;
constexpr ByDuration rests = {PARAM_DOUBLE_WHOLE_REST, PARAM_WHOLE_REST, PARAM_HALF_REST,
                              PARAM_QUARTER_REST,      PARAM_EIGHTH_REST, PARAM_REST_16TH,
                              PARAM_REST_32ND,         PARAM_REST_64TH,   PARAM_REST_128TH};
// A head shape from the quarter note on has its closed head.
constexpr ByDuration heads(int16_t breve, int16_t whole, int16_t half, int16_t closed)
{
    return {breve, whole, half, closed, closed, closed, closed, closed, closed};
}
constexpr ByDuration normal_heads =
    heads(PARAM_BREVE_NOTE_HEAD, PARAM_WHOLE_NOTE_HEAD, PARAM_HALF_NOTE_HEAD, PARAM_QUARTER_NOTE_HEAD);
// Percussion has no breve head of its own here: codes 0 and 1 share the whole-note parameter.
constexpr ByDuration percussion_heads =
    heads(PARAM_PERC_WHOLE_NOTE_HEAD, PARAM_PERC_WHOLE_NOTE_HEAD, PARAM_PERC_HALF_NOTE_HEAD,
          PARAM_PERC_QUARTER_NOTE_HEAD);
constexpr ByDuration square_heads = heads(PARAM_SQUARE_BREVE_NOTE_HEAD, PARAM_SQUARE_WHOLE_NOTE_HEAD,
                                          PARAM_SQUARE_HALF_NOTE_HEAD, PARAM_SQUARE_QUARTER_NOTE_HEAD);
constexpr ByDuration flat_heads_down =
    heads(PARAM_SIMPLIFIED_FLAT_BREVE_NOTE, PARAM_SIMPLIFIED_FLAT_OPEN_NOTE_HEAD_STEM_LEFT,
          PARAM_SIMPLIFIED_FLAT_OPEN_NOTE_HEAD_STEM_LEFT, PARAM_SIMPLIFIED_FLAT_CLOSED_NOTE_HEAD_STEM_LEFT);
// Code 1 keeps the stem-left open head even in the stem-up table, as a whole note has no stem;
// codes 2 and up take the stem-right forms. The sharp tables follow the same pattern.
constexpr ByDuration flat_heads_up =
    heads(PARAM_SIMPLIFIED_FLAT_BREVE_NOTE, PARAM_SIMPLIFIED_FLAT_OPEN_NOTE_HEAD_STEM_LEFT,
          PARAM_SIMPLIFIED_FLAT_OPEN_NOTE_HEAD_STEM_RIGHT, PARAM_SIMPLIFIED_FLAT_CLOSED_NOTE_HEAD_STEM_RIGHT);
constexpr ByDuration sharp_heads_down =
    heads(PARAM_SIMPLIFIED_SHARP_BREVE_NOTE, PARAM_SIMPLIFIED_SHARP_OPEN_NOTE_HEAD_STEM_LEFT,
          PARAM_SIMPLIFIED_SHARP_OPEN_NOTE_HEAD_STEM_LEFT, PARAM_SIMPLIFIED_SHARP_CLOSED_NOTE_HEAD_STEM_LEFT);
constexpr ByDuration sharp_heads_up =
    heads(PARAM_SIMPLIFIED_SHARP_BREVE_NOTE, PARAM_SIMPLIFIED_SHARP_OPEN_NOTE_HEAD_STEM_LEFT,
          PARAM_SIMPLIFIED_SHARP_OPEN_NOTE_HEAD_STEM_RIGHT, PARAM_SIMPLIFIED_SHARP_CLOSED_NOTE_HEAD_STEM_RIGHT);

// Duration code 9 (none), or anything past the tables, has no glyph.
int16_t by_duration(const ByDuration &table, int duration)
{
    return duration >= 0 && duration <= 8 ? table[duration] : 0;
}

constexpr int ACC_FLAT = 2, ACC_NATURAL = 3, ACC_SHARP = 4;
constexpr int SHAPE_PIANO_ROLL = 7, SHAPE_SIMPLIFIED = 9;

// A NIL note, or one without NTDATA, counts as stem down.
bool stem_up(Node note)
{
    Node d = note ? ntdata_of(note) : NIL;
    return d && xstmdir(d) == 2;
}

} // namespace

// Splits the tuplet's N into a power of two and a remainder; only remainders 1 and 3 can be shown.
// The outputs are written only on success, so a caller must test the result before reading them.
bool tremolo_display_value(Node note, int *value, int *dots)
{
    int lgval = int(xlgval(note));
    int n = int(xintimeof(note));
    // Zero has to be refused here, because the halving loop below would never end on it.
    if (lgval < 4 || xtupl(note) != 2 || n == 0)
        return false;
    int k = 0;
    while (n % 2 == 0) {
        n /= 2;
        ++k;
    }
    // For an eighth (4) with N = 16, k is 4 and e is 2, so v = 2, a half note. With N = 24 the
    // remainder is 3, k is 3 and e is 1, so v = 4 - 2 = 2 with one dot more.
    int e = k - 2;
    // A stored 3 counts as two dots.
    int v, d = std::min(int(xdots(note)), 2);
    if (n == 1) {
        v = lgval - e;
    } else if (n == 3) {
        v = lgval - (e + 1);
        ++d;
    } else {
        return false;
    }
    // d reaches 3 only when a note with two dots gains another from the factor 3.
    if (v < 1 || v > 4 || d >= 3)
        return false;
    *value = v;
    *dots = d;
    return true;
}

// v is read only after tremolo_display_value has succeeded; otherwise it is still unset and the
// stored value is used.
int shown_value(Node note)
{
    int v, d;
    return xtrembeam(note) && tremolo_display_value(note, &v, &d) ? v : int(xlgval(note));
}

// Makes the same test as shown_value, so value and dots switch together. The fallback returns the
// stored dots uncapped, while the tremolo display never gives more than two.
int shown_dots(Node note)
{
    int v, d;
    return xtrembeam(note) && tremolo_display_value(note, &v, &d) ? d : int(xdots(note));
}

int16_t note_symbol_param(Node note, bool on_screen)
{
    int duration = shown_value(note);
    if (xrest(note)) {
        // A piano-roll rest is blank at every duration, whatever rest mode its NTDATA holds.
        if (xnotehead(note) == SHAPE_PIANO_ROLL)
            return PARAM_BLANK_NOTE_HEAD;
        Node d = ntdata_of(note);
        // Screen and print have separate rest modes. Without NTDATA the mode is 0, the ordinary
        // rest for the duration.
        int mode = d ? int(on_screen ? xscrrestchar(d) : xrestchar(d)) : 0;
        switch (mode) {
        case 0: return by_duration(rests, duration);
        case 1: return PARAM_WHOLE_REST;
        case 2: return PARAM_MULTI_REST;
        default: return 0; // the fourth mode has no symbol
        }
    }
    return xnotehead_to_char(int(xnotehead(note)), duration, note);
}

int16_t xnotehead_to_char(int shape, int duration, Node note)
{
    // The simplified shape needs the note's accidental and stem, so without a note it takes a
    // normal head. Deciding this first lets the simplified branch below read the note unchecked.
    if (shape == 0 || (shape == SHAPE_SIMPLIFIED && !note))
        return by_duration(normal_heads, duration);
    if (shape == 1) {
        Node d = note ? ntdata_of(note) : NIL;
        // Only closed heads (duration 3 and up) change for these two types; longer values stay
        // with the percussion table.
        if (d && (xtabtyp(d) == 1 || xtabtyp(d) == 2) && duration >= 3)
            return PARAM_PERC_QUARTER_NOTE_HEAD_GUITAR;
        return by_duration(percussion_heads, duration);
    }
    if (shape == 8)
        return by_duration(square_heads, duration);
    // Relies on six consecutive parameter numbers: shape 4 gives the open harmonic's number plus
    // 2. Duration plays no part.
    if (shape >= 2 && shape <= 7)
        return int16_t(PARAM_OPEN_HARMONIC_NOTE_HEAD + (shape - 2)); // harmonics, lozenges, blank
    if (shape == SHAPE_SIMPLIFIED) {
        int acc = int(xacc(note));
        if (acc == ACC_FLAT)
            return by_duration(stem_up(note) ? flat_heads_up : flat_heads_down, duration);
        if (acc == ACC_SHARP)
            return by_duration(stem_up(note) ? sharp_heads_up : sharp_heads_down, duration);
        return by_duration(normal_heads, duration);
    }
    report_error(4, "Bad parameter for xnotehead_to_char()");
    return 0;
}

// Simplified heads other than naturals use the small tables; everything else adds the shape to a
// base number, so a simplified natural gives base + 9. Those parameters must therefore stay
// consecutive in shape order.
int16_t stem_offset_param(Node note, int direction)
{
    int shape = int(xnotehead(note));
    bool down = direction == 1;
    if (shape == SHAPE_SIMPLIFIED && int(xacc(note)) != ACC_NATURAL) {
        bool flat = int(xacc(note)) == ACC_FLAT;
        int duration = int(xlgval(note));
        // By value: breve, open head, closed head.
        const int value = duration == 0 ? 0 : duration <= 2 ? 1 : 2;
        static constexpr int16_t down_flat[3] = {PARAM_DOWN_STEM_TOP_SIMPLIFIED_FLAT_BREVE,
                                                 PARAM_DOWN_STEM_TOP_SIMPLIFIED_FLAT_OPEN,
                                                 PARAM_DOWN_STEM_TOP_SIMPLIFIED_FLAT_CLOSED};
        static constexpr int16_t down_sharp[3] = {PARAM_DOWN_STEM_TOP_SIMPLIFIED_SHARP_BREVE,
                                                  PARAM_DOWN_STEM_TOP_SIMPLIFIED_SHARP_OPEN,
                                                  PARAM_DOWN_STEM_TOP_SIMPLIFIED_SHARP_CLOSED};
        static constexpr int16_t up_flat[3] = {PARAM_UP_STEM_BOTTOM_SIMPLIFIED_FLAT_BREVE,
                                               PARAM_UP_STEM_BOTTOM_SIMPLIFIED_FLAT_OPEN,
                                               PARAM_UP_STEM_BOTTOM_SIMPLIFIED_FLAT_CLOSED};
        static constexpr int16_t up_sharp[3] = {PARAM_UP_STEM_BOTTOM_SIMPLIFIED_SHARP_BREVE,
                                                PARAM_UP_STEM_BOTTOM_SIMPLIFIED_SHARP_OPEN,
                                                PARAM_UP_STEM_BOTTOM_SIMPLIFIED_SHARP_CLOSED};
        return (down ? (flat ? down_flat : down_sharp) : (flat ? up_flat : up_sharp))[value];
    }
    // One parameter per head shape, in shape order.
    return int16_t((down ? PARAM_DOWN_STEM_TOP_NORMAL : PARAM_UP_STEM_BOTTOM_NORMAL) + shape);
}

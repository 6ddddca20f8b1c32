// Widths of the items between columns and the glyph tables they are drawn
// with. Every parameter is read at the item with its staff's record, so a
// PARAM change and the staff size apply to the item as to the notes.
#include "engine/staff_items.h"

#include <algorithm>
#include <iterator>

#include "engine/chain_passes.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"

namespace {

constexpr int KEY_SLOTS = 14;

int16_t P(int16_t param, Node at, const SDATA *staff) { return xval_int(param, at, staff); }

// Octave of each key accidental's staff position by clef type; codes 0..6
// are the flats in key order, 7..13 the sharps.
constexpr int8_t KEY_OCTAVE[12][KEY_SLOTS] = {
    {6, 6, 6, 5, 5, 5, 5, 6, 6, 6, 6, 6, 5, 5}, {4, 4, 4, 3, 3, 3, 3, 4, 4, 4, 4, 4, 3, 3},
    {5, 5, 5, 4, 4, 4, 4, 5, 5, 5, 5, 5, 4, 4}, {5, 5, 5, 4, 4, 4, 4, 5, 5, 5, 5, 4, 4, 4},
    {6, 6, 6, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {5, 5, 5, 4, 4, 4, 4, 5, 5, 5, 5, 5, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3}, {5, 5, 5, 4, 4, 4, 4, 5, 5, 5, 5, 5, 4, 4},
    {5, 5, 5, 4, 4, 4, 4, 5, 5, 5, 5, 5, 4, 4}, {5, 5, 5, 4, 4, 4, 4, 5, 5, 5, 5, 5, 4, 4},
    {5, 5, 5, 5, 4, 4, 4, 5, 5, 5, 5, 5, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3},
};

// Clef glyphs by type: at the start of a staff, and the smaller change.
constexpr int16_t CLEF_CHARS[12][2] = {
    {112, 113}, {116, 117}, {114, 115}, {308, 309}, {310, 311}, {118, 119},
    {312, 313}, {342, 343}, {344, 345}, {346, 347}, {405, 406}, {408, 409},
};

constexpr int ACC_FLAT = 2, ACC_NATURAL = 3, ACC_SHARP = 4;

int key_code_accidental(int code) { return code >= 14 ? ACC_NATURAL : code >= 7 ? ACC_SHARP : ACC_FLAT; }

} // namespace

bool item_skipped(int kind_sought, int16_t staff_type, int16_t code)
{
    if (staff_type == 3)
        return kind_sought == KEYSIG || (kind_sought == CLEF && code != 16);
    if (staff_type == 1 || staff_type == 2)
        return kind_sought == CLEF || kind_sought == KEYSIG || kind_sought == TIMESIG;
    return false;
}

// An edited key may claim more accidentals than it holds; never read past
// the fourteen.
int key_accidentals(Node key) { return key ? std::clamp(int(xkeycnt(key)), 0, KEY_SLOTS) : 0; }

BarProperties bar_properties(Node bar)
{
    BarProperties b;
    Node companion = findnext(BAR, bar);
    b.rightdots = int16_t(xrightdots(bar) != 0 || (companion && xrightdots(companion) != 0));
    b.double_kind = int16_t(companion ? xdouble(companion) : xdouble(bar));
    b.wings = int16_t(xwings(bar) || (companion && xwings(companion)));
    return b;
}

int16_t keywidth(Node key, Node node, const SDATA *staff)
{
    int count = key_accidentals(key);
    if (count == 0)
        return 0;
    int32_t w = 0;
    for (int i = 0; i < count; ++i)
        w += accidental_width(node, staff, key_code_accidental(int(xkeynot(key, i))), NIL);
    w += (count - 1) * int32_t(P(PARAM_X_SPACE_LEFT_BETWEEN, node, staff));
    return int16_t(w);
}

int16_t bar_width(Node bar, const SDATA *staff, int16_t *right_dots)
{
    BarProperties b = bar_properties(bar);
    if (right_dots)
        *right_dots = b.rightdots;
    int32_t d = int32_t(xleftdots(bar)) + b.rightdots;
    int32_t w = d * (P(PARAM_SPACE_GIVEN_WIDTH_REPEAT, bar, staff) + P(PARAM_DIST_BETWEEN_BAR_LINE, bar, staff));
    if (b.double_kind != 0) {
        int32_t sep = P(PARAM_SEPARATION_BETWEEN_LINES_DOUBLE, bar, staff);
        w += b.wings ? sep * d : sep;
        if (b.wings || b.double_kind == 2 || b.double_kind == 3)
            w += P(PARAM_LINE_WIDTH_THICKER_LINE, bar, staff) - 5;
    }
    return int16_t(w);
}

int16_t item_width(Node item, int16_t staff)
{
    const SDATA *sd = &staff_data[staff];
    auto p = [&](int16_t param) { return int32_t(P(param, item, sd)); };
    int32_t w = 0;
    switch (kind(item)) {
    case CLEF:
        if (sd->stype == 3)
            w = p(PARAM_LENGTH_WHITE_KEYS_START) + p(PARAM_SPACE_LEFT_BETWEEN_CLEF);
        else if (!xhideclef(item))
            w = p(xsmallclef(item) ? PARAM_WIDTH_CLEF_CHANGE_SYMBOL : PARAM_WIDTH_CLEF_SYMBOL) +
                p(PARAM_SPACE_LEFT_BETWEEN_CLEF) + p(PARAM_EXTRA_SPACE_LEFT_BEFORE_CLEF);
        break;
    case KEYSIG:
        w = keywidth(item, item, sd);
        if (w != 0)
            w += keysig_space_after(item, sd) + p(PARAM_EXTRA_SPACE_LEFT_BEFORE_KEY);
        break;
    case TIMESIG:
        w = (xbpm(item) < 10 && xbeat(item) < 10 ? 1 : 2) * p(PARAM_SPACE_GIVEN_TIME_SIG) +
            p(PARAM_SPACE_LEFT_BETWEEN_TIME) + p(PARAM_EXTRA_SPACE_LEFT_BEFORE_TIME);
        break;
    case BAR:
        w = p(PARAM_SPACE_LEFT_BETWEEN_BAR) + p(PARAM_EXTRA_SPACE_LEFT_BEFORE_BAR) + bar_width(item, sd, nullptr);
        break;
    case SPACE:
        w = xspace(item);
        break;
    default:
        break;
    }
    return int16_t(std::clamp(w, int32_t(-32768), int32_t(32767)));
}

int16_t clef_char_param(int clef_type, bool small)
{
    if (clef_type < 0 || clef_type >= int(std::size(CLEF_CHARS)))
        return 0;
    return CLEF_CHARS[clef_type][small ? 1 : 0];
}

void keysig_accidental_glyph(Node key, Node node, const SDATA *staff, int16_t ymid, int16_t yspace, int index,
                             Node clef, int16_t *param, int16_t *width, int16_t *y)
{
    int code = int(xkeynot(key, std::clamp(index, 0, KEY_SLOTS - 1)));
    int acc = key_code_accidental(code);
    *param = acc == ACC_NATURAL ? PARAM_NATURAL : acc == ACC_SHARP ? PARAM_SHARP : PARAM_FLAT;
    *width = accidental_width(node, staff, acc, NIL);
    // A key with no clef in force, or a clef this table does not know,
    // stands as under the first row's clef.
    int row = clef ? int(xclef(clef)) : 0;
    if (row < 0 || row >= int(std::size(KEY_OCTAVE)))
        row = 0;
    int step = KEY_OCTAVE[row][code % KEY_SLOTS] * 7 + code % 7;
    *y = int16_t(staff_step_y(node, 0, step, ymid, yspace) - (int32_t(clefmod7(row, node)) * yspace) / 2);
}

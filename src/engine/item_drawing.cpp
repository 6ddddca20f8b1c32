// Drawing of the clefs, key and time signatures and bar lines that the
// special spacing placed: once per column for the items in front of its
// chords, once for the items at the system end. The system's first column
// also draws the bar number and, on the page's first system, the header.
#include "engine/staff_items.h"

#include <bit>

#include "engine/bar_numbers.h"
#include "engine/chain_walk.h"
#include "engine/ge_list.h"
#include "engine/system_drawing.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

namespace {

constexpr int32_t NEAR = 50;

// Per chain, the cursor whose items were drawn at the current time, so that
// a second call at the same time draws nothing twice.
Node handled[MAX_STAVES][CHAIN_LAYERS];

int16_t P(int16_t param, Node at, int16_t staff) { return xval_int(param, at, &staff_data[staff]); }

} // namespace

void plot_clef(int16_t staff, Node clef, Node owner, int16_t x)
{
    if (xhideclef(clef))
        return;
    if (int16_t param = clef_char_param(int(xclef(clef)), xsmallclef(clef) != 0))
        GE_char({.x = x, .y = staff_data[staff].ymid, .pstaff = staff, .param = param, .code = GP_CLEF}, owner);
}

int timesig_glyphs(int top, int bottom, int kind, Node at, const SDATA *staff, int ymid, int yspace,
                   TimesigGlyph glyphs[4])
{
    const int w = xval_int(PARAM_SPACE_GIVEN_TIME_SIG, at, staff);
    const int x0 = -xval_int(PARAM_X_OFFSET_TIME_SIG, at, staff);
    if (kind == 1 || kind == 2) {
        glyphs[0] = {kind == 1 ? PARAM_CUT_TIME : PARAM_COMMON_TIME, kind == 1 ? GP_CUT_TIME : GP_COMMON_TIME, x0,
                     ymid};
        return 1;
    }
    int count = 0;
    auto number = [&](int value, int y) {
        auto digit = [&](int d, int dx) { glyphs[count++] = {PARAM_TIME_SIG_DIGIT_0 + d, GP_TIME_DIGIT, x0 + dx, y}; };
        if (value < 0 || value > 99)
            value = value < 0 ? 0 : value % 100; // only what two digits show
        if (value <= 9) {
            digit(value, w / 2);
        } else {
            digit(value / 10, 0);
            digit(value % 10, w);
        }
    };
    const int y1 = ymid + xval_int(PARAM_Y_OFFSET_STAFF_LINE, at, staff);
    number(top, y1);
    number(bottom, y1 - 2 * yspace);
    return count;
}

void plot_timesig(int16_t staff, Node ts, Node owner, int16_t x)
{
    const SDATA &sd = staff_data[staff];
    TimesigGlyph glyphs[4];
    const int count = timesig_glyphs(xbpm(ts), xbeat(ts), int(xtimetype(ts)), ts, &sd, sd.ymid, sd.yspace, glyphs);
    for (int i = 0; i < count; ++i)
        GE_char({.x = x + glyphs[i].dx, .y = glyphs[i].y, .pstaff = staff, .param = glyphs[i].param,
                 .code = glyphs[i].code},
                owner);
}

void plot_keysig(int16_t staff, Node key, Node owner, int16_t x)
{
    const SDATA &sd = staff_data[staff];
    Node clef = find_object(CLEF, key);
    int32_t at = x;
    for (int i = 0; i < key_accidentals(key); ++i) {
        int16_t param, width, y;
        keysig_accidental_glyph(key, key, &sd, sd.ymid, sd.yspace, i, clef, &param, &width, &y);
        GE_char({.x = at, .y = y, .pstaff = staff, .param = param, .code = GP_KEY_ACCIDENTAL}, owner);
        at += width + P(PARAM_X_SPACE_LEFT_BETWEEN, key, staff);
    }
}

void specplot(int32_t wc, int16_t code, int16_t grace, int16_t sametime)
{
    const char *order = item_order(code);
    const bool inside = code != 18;
    bool bar_below0 = false; // a bar line of this column in layer 0 of the staff below
    // The chains with a chord due (every chain at the system end), and the
    // item kinds before each due chord from one walk of its runs.
    unsigned due[MAX_STAVES];
    static uint64_t present[MAX_STAVES][CHAIN_LAYERS];
    for (int16_t s = first_pstaff; s <= last_pstaff; ++s) {
        due[s] = inside ? due_layers(s, wc, NEAR) : ALL_LAYERS;
        if (inside)
            for (int l = 0; l < CHAIN_LAYERS; ++l)
                present[s][l] = due[s] >> l & 1 ? chord_run_kinds(chain_next(staff_data[s].pcur[l])) : 0;
    }
    for (int m = 0; m < ITEM_KINDS; ++m) {
        const int k = order[m];
        bar_below0 = false;
        for (int16_t s = last_pstaff; s >= first_pstaff; --s) {
            bool bar_here0 = false;
            const unsigned layers = item_skipped(k, staff_data[s].stype, code) ? 0 : due[s];
            for (unsigned left = layers; left; left &= left - 1) {
                const int l = std::countr_zero(left);
                Node item = NIL, owner = NIL;
                Node cursor = staff_data[s].pcur[l];
                if (inside) {
                    Node n = chain_next(cursor);
                    if (!grace && xgrace(n))
                        report_error(4, "grace logic error in specplot step 1");
                    if (sametime && handled[s][l] == cursor)
                        continue;
                    if (!(present[s][l] & kind_bit(k)))
                        continue;
                    int voice = sametime && xgrace(cursor) ? int(xvoice(cursor)) : ANY_VOICE;
                    item = search_staff_chord(k, n, NIL, voice);
                    owner = n;
                } else {
                    // Only a chain with notes has a last chord to draw its
                    // items for: an empty one is not searched.
                    Node last = staff_data[s].ppnt[l];
                    for (Node n = last ? chain_next(last) : NIL; n; n = chain_next(n))
                        last = n;
                    owner = last == staff_data[s].ppnt[l] ? NIL : last;
                    item = owner ? findfirst_on_staff(k, s, int16_t(l)) : NIL;
                }
                if (!item || !owner)
                    continue;
                switch (k) {
                case CLEF:
                    if (staff_data[s].stype != 3)
                        plot_clef(s, item, owner, xclefx(item));
                    break;
                case KEYSIG:
                    plot_keysig(s, item, owner, xkeyx(item));
                    break;
                case TIMESIG:
                    plot_timesig(s, item, owner, xtimex(item));
                    break;
                case BAR: {
                    bool connect = s < last_pstaff && (l == 0 ? bar_below0 : bar_here0);
                    plot_bar(s, int16_t(l), item, owner, xbarx(item), connect);
                    if (l == 0)
                        bar_here0 = true;
                    break;
                }
                default:
                    break;
                }
            }
            bar_below0 = bar_here0;
        }
    }
    if (inside)
        for (int16_t s = first_pstaff; s <= last_pstaff; ++s)
            for (unsigned left = due[s]; left; left &= left - 1) {
                const int l = std::countr_zero(left);
                handled[s][l] = staff_data[s].pcur[l];
            }
    if (code == 16) {
        draw_bar_number();
        advance_bar_number();
        if (first_pstaff == 0)
            plot_page_header();
    }
}

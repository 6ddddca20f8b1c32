// The special spacing of a column: the spaces, bar lines, time and key
// signatures and clefs in front of the column's chords are placed at one x
// per kind across the whole system, right to left from the notes, and every
// chain's least distance from its previous chord is recorded so that the
// justification keeps the room they need.
#include <algorithm>
#include <bit>
#include <iterator>

#include "engine/chain_walk.h"
#include "engine/column_room.h"
#include "engine/rest_measures.h"
#include "engine/staff_items.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"
#include "params/symbol_metrics.h"

namespace {

constexpr int32_t NEAR = 50;

// Per chain, the cursor whose next chord was already measured at the
// current time, so that a second call for the same time counts it once.
Node handled[MAX_STAVES][CHAIN_LAYERS];

int16_t sat16(int32_t v) { return int16_t(std::clamp(v, int32_t(-32768), int32_t(32767))); }

int16_t P(int16_t param, Node at) { return xval_int(param, at, nullptr); }

// The chain's next chord when it is due at wc, else NIL.
Node due_note(int p, int i, int32_t wc)
{
    Node c = staff_data[p].pcur[i];
    Node n = c ? chain_next(c) : NIL;
    return n && staff_data[p].spcnext[i] <= wc + NEAR ? n : NIL;
}

// The voice an item must belong to: a grace cursor at the same time keeps
// the item search to its own voice.
int item_voice(Node cursor, int16_t sametime)
{
    return sametime && cursor && xgrace(cursor) ? int(xvoice(cursor)) : ANY_VOICE;
}

// A bar line at the system start that stands at the left margin.
bool at_left_margin(int32_t x, Node next_note)
{
    return x <= int32_t(P(PARAM_MIN_SPACE_BETWEEN_NORMAL_NOTE_NEXT, next_note)) + system_left_x(first_pstaff);
}

int16_t bar_room(Node bar, int p, int i, int16_t code, int32_t x, Node next_note)
{
    const SDATA *sd = &staff_data[p];
    int32_t w = item_width(bar, int16_t(p));
    if (code == COLUMN_END) {
        // Nothing follows a final bar line but the margin, unless a
        // courtesy time or key signature does.
        Node key = findfirst_on_staff(KEYSIG, int16_t(p), int16_t(i));
        if (!findfirst_on_staff(TIMESIG, int16_t(p), int16_t(i)) && (!key || key_accidentals(key) == 0))
            w -= xval_int(PARAM_SPACE_LEFT_BETWEEN_BAR, bar, sd);
    } else if (code == COLUMN_FIRST && at_left_margin(x, next_note) && bar_width(bar, sd, nullptr) == 0) {
        w = 0;
    }
    return sat16(w);
}

// The right edge of the chord on the other hand's staff that the next chord
// of a staff switch follows, or -30000.
int16_t other_hand_edge(Node c, Node next_note, int16_t *dir)
{
    Node first, last, print = NIL;
    stem_chord(next_note, &first, &last);
    *dir = precedingLHRH(first, last, &print);
    if (*dir == STEM_UNSET) {
        Node f, l;
        staff_chord_first_last(next_note, &f, &l);
        if (f && !xgrace(f)) {
            stem_chord(f, &first, &last);
            *dir = precedingLHRH(first, last, &print);
        }
    }
    if (*dir == STEM_UNSET || !print)
        return -30000;
    for (Node n = back(print); n && kind(n) != ENDSYST; n = back(n))
        if (kind(n) == NOTE && formatter_vis_noterest(n) && n != c && int(xstmdir(ntdata_of(n))) == *dir &&
            chord_cd2(n))
            return findmaxx(chord_last(n));
    return -30000;
}

struct Item {
    Node node = NIL;
};

Item items[ITEM_KINDS][MAX_STAVES][CHAIN_LAYERS];

// Only the system's staves: no other row is read.
void clear_items()
{
    for (auto &kind_items : items)
        for (int p = first_pstaff; p <= last_pstaff; ++p)
            for (Item &it : kind_items[p])
                it = {};
}

// The x of an item's centre once the column has moved by extra; writes the
// item's own x fields.
int32_t place_item(Node item, int p, int i, int16_t code, int32_t x, int16_t *right_dots)
{
    const SDATA *sd = &staff_data[p];
    auto q = [&](int16_t param) { return int32_t(xval_int(param, item, sd)); };
    int32_t c = x;
    *right_dots = 0;
    switch (kind(item)) {
    case CLEF:
        c = x + q(xsmallclef(item) ? PARAM_WIDTH_CLEF_CHANGE_SYMBOL : PARAM_WIDTH_CLEF_SYMBOL) / 2;
        set_xclefx(item, sat16(x + q(PARAM_EXTRA_SPACE_LEFT_BEFORE_CLEF)));
        set_xcleforigin(item, sat16(c + q(PARAM_EXTRA_SPACE_LEFT_BEFORE_CLEF)));
        break;
    case KEYSIG:
        c = x + keywidth(item, item, sd) / 2;
        set_xkeyx(item, sat16(x + q(PARAM_EXTRA_SPACE_LEFT_BEFORE_KEY)));
        set_xkeyorigin(item, sat16(c + q(PARAM_EXTRA_SPACE_LEFT_BEFORE_KEY)));
        break;
    case TIMESIG:
        c = x + (xbpm(item) < 10 && xbeat(item) < 10 ? q(PARAM_SPACE_GIVEN_TIME_SIG) / 2 : q(PARAM_SPACE_GIVEN_TIME_SIG));
        set_xtimex(item, sat16(x + q(PARAM_EXTRA_SPACE_LEFT_BEFORE_TIME)));
        set_xtimeorigin(item, sat16(c + q(PARAM_EXTRA_SPACE_LEFT_BEFORE_TIME)));
        break;
    case BAR: {
        c = x + bar_width(item, sd, right_dots);
        Node next_note = staff_data[p].pcur[i] ? chain_next(staff_data[p].pcur[i]) : NIL;
        if (code == COLUMN_FIRST && at_left_margin(x, next_note)) {
            set_xbarx(item, system_left_x(first_pstaff));
            set_xbarorigin(item, sat16(c));
        } else {
            set_xbarx(item, sat16(x + q(PARAM_EXTRA_SPACE_LEFT_BEFORE_BAR)));
            set_xbarorigin(item, sat16(c + q(PARAM_EXTRA_SPACE_LEFT_BEFORE_BAR)));
        }
        break;
    }
    case SPACE:
        c = x + xspace(item) / 2;
        break;
    default:
        break;
    }
    return c;
}

} // namespace

int16_t specspace(int16_t x[MAX_STAVES][CHAIN_LAYERS], int32_t wc, int16_t code, int16_t grace, int16_t sametime)
{
    const char *order = item_order(code);
    const bool inside = code != COLUMN_END;
    int16_t bar_flags[MAX_STAVES][CHAIN_LAYERS];
    bool anybar = code == COLUMN_FIRST;
    for (int p = 0; p < MAX_STAVES; ++p)
        std::fill(std::begin(bar_flags[p]), std::end(bar_flags[p]), int16_t(anybar ? 1 : 0));
    clear_items();

    // The chains with a chord due (every chain at the system end), and the
    // item kinds before each due chord from one walk of its runs.
    unsigned due[MAX_STAVES];
    static uint64_t present[MAX_STAVES][CHAIN_LAYERS];
    for (int p = first_pstaff; p <= last_pstaff; ++p) {
        due[p] = inside ? due_layers(int16_t(p), wc, NEAR) : ALL_LAYERS;
        if (inside)
            for (int i = 0; i < CHAIN_LAYERS; ++i)
                present[p][i] = due[p] >> i & 1 ? chord_run_kinds(due_note(p, i, wc)) : 0;
    }

    // Each kind at one x over the system, left of the kind before it.
    int32_t min[ITEM_KINDS];
    for (int m = 0; m < ITEM_KINDS; ++m) {
        const int k = order[m];
        min[m] = 30000;
        for (int p = first_pstaff; p <= last_pstaff; ++p) {
            if (item_skipped(k, staff_data[p].stype, code))
                continue;
            for (unsigned layers = due[p]; layers; layers &= layers - 1) {
                const int i = std::countr_zero(layers);
                Node item = NIL, next_note = NIL;
                if (inside) {
                    next_note = due_note(p, i, wc);
                    if (!grace && xgrace(next_note))
                        report_error(4, "grace logic error in specspace step 1");
                    Node c = staff_data[p].pcur[i];
                    if (sametime && handled[p][i] == c)
                        continue;
                    if (!(present[p][i] & kind_bit(k)))
                        continue;
                    item = search_staff_chord(k, next_note, NIL, item_voice(c, sametime));
                } else {
                    item = findfirst_on_staff(k, int16_t(p), int16_t(i));
                }
                if (!item)
                    continue;
                int32_t w = k == BAR ? bar_room(item, p, i, code, x[p][i], next_note) : item_width(item, int16_t(p));
                if (k == BAR) {
                    anybar = true;
                    bar_flags[p][i] = 1;
                }
                min[m] = std::min(min[m], int32_t(x[p][i]) - w);
                items[m][p][i].node = item;
            }
        }
        for (int p = first_pstaff; p <= last_pstaff; ++p)
            for (unsigned layers = due[p]; layers; layers &= layers - 1)
                if (const int i = std::countr_zero(layers); items[m][p][i].node)
                    x[p][i] = sat16(min[m]);
    }

    if (inside && anybar)
        look_for_measures_of_rests(bar_flags);

    // The room every chain needs from its last chord to the next one. The
    // chords' x fields stop at 16 bits, so the column's x is taken as they
    // hold it: past the end of the range a column needs only its own room.
    const int32_t cx = sat16(curxloc);
    int32_t extra = 0;
    for (int p = first_pstaff; p <= last_pstaff; ++p)
        for (unsigned layers = due[p]; layers; layers &= layers - 1) {
            const int i = std::countr_zero(layers);
            Node c = staff_data[p].pcur[i];
            if (!c)
                continue;
            const bool head = c == staff_data[p].ppnt[i];
            Node next_note = c ? chain_next(c) : NIL;
            if (inside) {
                next_note = due_note(p, i, wc);
                if (!grace && xgrace(next_note))
                    report_error(4, "grace logic error in specspace step 2");
                if (sametime && handled[p][i] == c)
                    continue;
                handled[p][i] = c;
            } else if (head) {
                // An empty chain ends nothing: the margin alone would
                // otherwise count as room at the system end.
                continue;
            }
            int32_t right = findmaxx(c), other = -30000;
            int16_t dir = STEM_UNSET;
            // A staff switch is a PRINT in front of a note of the chord: a
            // chord with none follows no chord of the other hand.
            if (!head && inside && !xgrace(next_note) && (present[p][i] & kind_bit(PRINT)))
                other = other_hand_edge(c, next_note, &dir);
            int32_t shift = cx - x[p][i], need;
            Node gap_at = next_note ? next_note : c;
            if (head) {
                need = right + shift + P(PARAM_MIN_SPACE_BETWEEN_NORMAL_NOTE_NEXT, gap_at);
            } else {
                int32_t origin = xorigin(cddatptr(c));
                int32_t gap = P(xgrace(c) ? PARAM_MIN_SPACE_BETWEEN_GRACE_NOTE_NEXT_CHORD
                                          : PARAM_MIN_SPACE_BETWEEN_NORMAL_NOTE_NEXT,
                                c);
                need = std::max(right - origin + shift + gap, cx - origin);
                if (other != -30000) {
                    int32_t alt = other - origin +
                                  P(dir == STEM_UP ? PARAM_MIN_SPACE_BETWEEN_CHORDS_STAFF_SWITCH_RIGHT
                                                   : PARAM_MIN_SPACE_BETWEEN_CHORDS_STAFF_SWITCH_LEFT,
                                    c);
                    need = std::max(need, alt);
                }
            }
            if (inside) {
                if (Node cd2 = chord_cd2(next_note))
                    set_xmindist(cd2, sat16(need));
            } else if (i == 0) {
                staff_data[p].spcx = sat16(need);
            }
            // The chain head stands at x 0: a layer whose first chord comes
            // inside the system needs room from the margin, not the margin
            // added to everything placed before it.
            int32_t origin = head ? 0 : int32_t(xorigin(cddatptr(c)));
            extra = std::max(extra, need - (cx - origin));
        }

    // Every item at its x, and the chord behind it told what lies in front.
    for (int m = 0; m < ITEM_KINDS; ++m)
        for (int p = first_pstaff; p <= last_pstaff; ++p)
            for (unsigned layers = due[p]; layers; layers &= layers - 1) {
                const int i = std::countr_zero(layers);
                Node item = items[m][p][i].node;
                if (!item)
                    continue;
                int16_t right_dots = 0;
                int32_t c = place_item(item, p, i, code, min[m] + extra, &right_dots);
                if (!inside || kind(item) == SPACE)
                    continue;
                if (kind(item) == BAR && xleftdots(item) == 0 && !right_dots)
                    continue;
                Node cur = staff_data[p].pcur[i];
                Node cd = cur ? chord_cd(chain_next(cur)) : NIL;
                if (!cd)
                    continue;
                set_xprex(cd, sat16(c));
                set_xprehiy(cd, sat16(int32_t(staff_bottom_y(int16_t(p), true)) + staff_data[p].yspace));
                set_xpreloy(cd, sat16(int32_t(staff_top_y(int16_t(p), true)) - staff_data[p].yspace));
            }
    return sat16(extra);
}

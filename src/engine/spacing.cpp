// The spacing pass: walks the system's print chains column by column in
// time order, places each staff chord at the packed x (the least room the
// music needs) and records the ideal x (every column as wide as its
// duration earns on the spacing curve). Justification turns the two into
// springs and rods.
#include "engine/spacing.h"

#include <cstdlib>

#include "engine/chain_walk.h"
#include "engine/page_units.h"
#include "engine/placement.h"
#include "engine/column_room.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/staff_chains.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"

int32_t ideal_curxloc = 0;

int32_t chord_ideal_x(Node cd2) { return int32_t(xidealx_high(cd2)) * 65536 + uint16_t(xidealx(cd2)); }

void set_chord_ideal_x(Node cd2, int32_t x)
{
    constexpr int32_t LIMIT = (1 << 23) - 1;
    x = x > LIMIT ? LIMIT : x < -LIMIT - 1 ? -LIMIT - 1 : x;
    set_xidealx(cd2, int16_t(x & 0xFFFF));
    set_xidealx_high(cd2, x >> 16);
}

namespace {

constexpr int32_t NEAR = 50; // ticks within which two times are one

int16_t column_x[MAX_STAVES][CHAIN_LAYERS];

// The first note of the layer's next chord, NIL when the chain is done.
Node pending(int p, int i)
{
    Node cur = staff_data[p].pcur[i];
    return cur ? chain_next(cur) : NIL; // a layer without a chain
}

template <typename F> void each_chain(F f)
{
    for (int p = first_pstaff; p <= last_pstaff; ++p)
        for (int i = 0; i < CHAIN_LAYERS; ++i)
            f(p, i);
}

// A rest drawn as a whole-measure rest.
bool measure_rest(Node n)
{
    if (!n || !xrest(n))
        return false;
    Node d = ntdata_of(n);
    return d && xrestchar(d) != 0;
}

// The time signature's measure when the fastest chord is a measure rest,
// else 0: such a rest earns the width of its measure, not of its own value.
int32_t measure_rest_duration(Node fastest)
{
    if (!measure_rest(fastest))
        return 0;
    Node after = chain_next(fastest);
    if (!ends_staff_chord(fastest) && !measure_rest(after))
        return 0;
    Node ts = find_object(TIMESIG, fastest);
    if (!ts || xbeat(ts) == 0)
        return 0;
    return int32_t(int64_t(xbpm(ts)) * 65536 / xbeat(ts));
}

// The chord that sounds at the new column and is the shortest so far;
// min stays 1,000,000,000 when none does.
int32_t fastest_chord(const LiveChains &chains, int32_t wc, Node *fastest)
{
    int32_t min = 1000000000;
    *fastest = NIL;
    chains.each([&](int p, int i) {
        Node cur = staff_data[p].pcur[i];
        if (cur == staff_data[p].ppnt[i])
            return;
        Node first, last;
        int32_t d = staff_chord_durashn(cur, &first, &last);
        int32_t start = chord_time(cur);
        if (d >= min - NEAR || int64_t(start) + d < wc - NEAR)
            return;
        if (start < wc - NEAR || (std::abs(start - wc) <= NEAR && std::abs(d) <= NEAR)) {
            min = d;
            *fastest = first;
        }
    });
    return min;
}

void advance_ideal(int32_t delta, int32_t min, Node fastest)
{
    if (int32_t measure = measure_rest_duration(fastest)) {
        ideal_curxloc += deltax(measure);
        return;
    }
    int32_t r = delta % 1024;
    if (std::abs(r) <= NEAR || std::abs(r - 1024) <= NEAR)
        ideal_curxloc += deltax(delta);
    else // tuplets and other odd durations: the fastest note's share
        ideal_curxloc = sat32(deltax(min) * (double(delta) / min) + ideal_curxloc);
}

// Places the column's chords; false when no chord belongs to column k.
bool place_column(const LiveChains &chains, int32_t wc, int32_t k, int16_t *anygrace)
{
    bool anychord = false;
    *anygrace = 0;
    chains.each([&](int p, int i) {
        Node n = pending(p, i);
        if (!n || staff_data[p].spcnext[i] > wc + NEAR)
            return;
        if (xchordNum(chord_cd2(n)) > k) {
            column_x[p][i] = sat16(int64_t(curxloc));
            return;
        }
        if (!first_note_on_page)
            first_note_on_page = n;
        *anygrace |= xgrace(n) ? 1 : 0;
        anychord = true;
        column_x[p][i] = placecd(n, int16_t(p), int16_t(i));
    });
    return anychord;
}

// Records the column's x in its chords and moves the cursors past them.
void settle_column(const LiveChains &chains, int32_t k, int16_t extra, int16_t gap, int16_t *code)
{
    chains.each([&](int p, int i) {
        Node n = pending(p, i);
        if (!n)
            return;
        Node cd2 = chord_cd2(n);
        if (!cd2 || xchordNum(cd2) > k)
            return;
        Node last = chord_last(n);
        if (extra > 0)
            for (Node m = n;; m = chain_next(m)) {
                Node d = ntdata_of(m);
                set_xhdx(d, sat16(int64_t(xhdx(d)) + extra));
                if (m == last)
                    break;
            }
        set_xorigin(back(cd2), sat16(int64_t(curxloc)));
        if (*code == COLUMN_FIRST) {
            relocate_sysinit(sat16(int64_t(curxloc)));
            for (int q = first_pstaff; q <= last_pstaff; ++q)
                for (int j = 0; j < CHAIN_LAYERS; ++j)
                    staff_data[q].measure_start_x[j] = sat16(int64_t(curxloc) - 2 * gap);
            *code = COLUMN_INSIDE;
        }
        set_chord_ideal_x(cd2, ideal_curxloc);
        staff_data[p].pcur[i] = last;
        if (Node after = chain_next(last))
            staff_data[p].spcnext[i] = chord_time(after);
    });
}

// The time of the next column, -1 when every chain is done.
int32_t next_column_time(const LiveChains &chains)
{
    int64_t wc = -1;
    chains.each([&](int p, int i) {
        if (pending(p, i) && (wc < 0 || staff_data[p].spcnext[i] < wc))
            wc = staff_data[p].spcnext[i];
    });
    return int32_t(wc);
}

} // namespace

void relocate_sysinit(int16_t x)
{
    for (int p = first_pstaff; p <= last_pstaff; ++p)
        staff_data[p].notes_x = x;
}

int16_t get_reloc_startx() { return staff_data[first_pstaff].notes_x; }

int16_t spacing()
{
    int32_t wc = 0, placed_wc = 0;
    curxloc = 0;
    ideal_curxloc = 0;
    // A system where no column gets placed must not keep the last system's
    // note start.
    relocate_sysinit(0);
    int16_t code = COLUMN_FIRST, gap = 0;
    Node first_note = chain_first(first_pstaff, 0);
    spacing_init(first_note);
    each_chain([&](int p, int i) {
        staff_data[p].pcur[i] = staff_data[p].ppnt[i];
        Node n = pending(p, i);
        staff_data[p].spcnext[i] = n ? chord_time(n) : 0;
    });

    const LiveChains chains;
    int16_t sametime = 0;
    for (int32_t k = 0; k < staff_data[first_pstaff].relink_steps; ++k) {
        if (check_interrupt())
            return 0;
        int16_t anygrace;
        if (!place_column(chains, wc, k, &anygrace))
            continue;
        int32_t extra = specspace(column_x, wc, code, anygrace, sametime);
        if (check_interrupt())
            return 0;
        if (code == COLUMN_FIRST) {
            gap = xval_int(PARAM_EXTRA_SPACE_BETWEEN_KEY, first_note, nullptr);
            extra += gap;
        }
        curxloc += extra;
        settle_column(chains, k, sat16(int64_t(extra)), gap, &code);
        placed_wc = wc;

        int32_t prevwc = wc;
        wc = next_column_time(chains);
        if (wc < 0)
            break;

        Node fastest;
        int32_t min = fastest_chord(chains, wc, &fastest);
        int32_t delta = wc - prevwc;
        if (min < delta - NEAR)
            report_error(4, "problem in finding fastest note: min %lx wholec %lx prevwc %lx", long(min), long(wc),
                         long(prevwc));
        if (min >= 1)
            advance_ideal(delta, min, fastest);
        ++ideal_curxloc;
        ++curxloc;
        // The new column starts inside the fastest note: keep the room a
        // note needs before the next chord, in proportion.
        if (fastest && min > 0 && prevwc + min > wc + NEAR) {
            int32_t need = xval_int(PARAM_MIN_SPACE_BETWEEN_NORMAL_NOTE_NEXT, fastest, nullptr) + hdw(fastest, false);
            int32_t m = int32_t(double(need) * delta / min);
            Node cd = cddatptr(fastest);
            if (cd && xorigin(cd) + m > curxloc)
                curxloc = xorigin(cd) + m;
        }
        sametime = prevwc == wc ? 1 : 0;
    }

    if (check_interrupt())
        return 0;
    ideal_curxloc += deltax(syswc - placed_wc);
    for (int p = first_pstaff; p <= last_pstaff; ++p) {
        staff_data[p].staff_syswc = syswc;
        for (int i = 0; i < CHAIN_LAYERS; ++i) {
            Node cur = staff_data[p].pcur[i];
            if (cur == staff_data[p].ppnt[i])
                continue;
            int16_t w = findmaxx(cur);
            if (curxloc < w)
                curxloc = w;
        }
    }
    each_chain([&](int p, int i) { column_x[p][i] = sat16(int64_t(curxloc)); });
    curxloc += specspace(column_x, 0, COLUMN_END, 0, 0);
    return 1;
}

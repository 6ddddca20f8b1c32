// Import callbacks for clefs, key and time signatures, bar lines and
// repeats.
#include "interchange/niff_import.h"

#include <algorithm>
#include <iterator>

#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/view_state.h"

namespace {

NiffImport &S = niff_state;

bool header_kind(int k)
{
    return k == CLEF || k == KEYSIG || k == TIMESIG || k == PRINT || k == BEAMING || k == NIFFT || k == NIFFX;
}

// Clef, key and time signature stand in this order at a system's start,
// whatever order the file gives them in.
int signature_rank(int k) { return k == CLEF ? 0 : k == KEYSIG ? 1 : k == TIMESIG ? 2 : -1; }

// The node of kind k in the run of signatures around the insertion point
// (the insertion point moves to it when it lies ahead), or a new one
// appended there, or put before a signature of the run that follows it.
Node signature_node(int k)
{
    const int16_t v = niff_voice();
    Node first = S.last[v];
    bool ahead = !header_kind(kind(first));
    if (ahead)
        first = next(first);
    else
        while (back(first) && header_kind(kind(back(first))))
            first = back(first);
    Node later = NIL;
    bool later_ahead = false;
    for (Node n = first; n && header_kind(kind(n)); n = next(n)) {
        if (kind(n) == k) {
            if (ahead)
                S.last[v] = n;
            return n;
        }
        if (!later && signature_rank(kind(n)) > signature_rank(k)) {
            later = n;
            later_ahead = ahead;
        }
        ahead = ahead || n == S.last[v];
    }
    Node made = newOrlan(k, 0);
    if (!later || back(later) == S.last[v]) {
        niff_append(made);
        return made;
    }
    insertvc(made, back(later));
    if (later_ahead)
        S.last[v] = made;
    return made;
}

Node previous_of_kind(Node from, int k)
{
    for (Node n = back(from); n; n = back(n))
        if (kind(n) == k)
            return n;
    return NIL;
}

struct ClefRow {
    int shape, step;
};
constexpr ClefRow clef_rows[] = {{1, 2}, {2, 6}, {3, 4}, {3, 6}, {3, 0}, {5, 2},
                                 {2, 4}, {4, 4}, {4, 4}, {4, 4}, {3, 2}};

RIFFIOSuccess clef_end(NIFFIOChunkContext *, niffClef *p)
{
    int code = int(std::size(clef_rows));
    for (int row = 0; row < int(std::size(clef_rows)); ++row)
        if (clef_rows[row].shape == p->shape && clef_rows[row].step == p->staffStep) {
            code = row;
            break;
        }
    Node clef = signature_node(CLEF);
    set_xclef(clef, uint8_t(code));
    if (S.clef_small)
        set_xsmallclef(clef, 1);
    S.clef_small = false;
    Node before = previous_of_kind(clef, CLEF);
    if (before && xclef(before) == uint8_t(code))
        set_xcontext(clef, 1);
    S.clef_code[niff_voice()] = int16_t(code);
    return RIFFIO_OK;
}

constexpr int sharp_order[] = {10, 7, 11, 8, 12, 9, 13};
constexpr int flat_order[] = {6, 2, 5, 1, 4, 0, 3};

RIFFIOSuccess key_end(NIFFIOChunkContext *, niffKeySignature *p)
{
    // Codes outside 0..14 name no key; the entry tables have seven places.
    if (p->standardCode < 0 || p->standardCode > 14)
        return RIFFIO_OK;
    niff_apply_key(p->standardCode);
    return RIFFIO_OK;
}

RIFFIOSuccess time_end(NIFFIOChunkContext *, niffTimeSignature *p)
{
    int top = p->topNumber, bottom = p->bottomNumber, type = 0;
    if ((top & 0xFF) == 255) {
        top = bottom = 4;
        type = 2;
    } else if ((top & 0xFF) == 254) {
        top = bottom = 2;
        type = 1;
    }
    // A beat of no length would divide by zero wherever the meter is used.
    if (bottom <= 0 || top <= 0) {
        niff_trace(-1, " time %d/%d ignored", int(p->topNumber), int(p->bottomNumber));
        return RIFFIO_OK;
    }
    Node time = signature_node(TIMESIG);
    set_xbpm(time, int16_t(top));
    set_xbeat(time, int16_t(bottom));
    set_xtimetype(time, uint8_t(type));
    S.time_top[niff_voice()] = int16_t(top);
    S.time_bottom[niff_voice()] = int16_t(bottom);
    return RIFFIO_OK;
}

// The bar line chunks of the current slice shape its bar: one thin or thick
// line, or two (thin-thin, thick-thin, thin-thick); one that stops at its
// staff is followed by a separator.
void shape_bar(Node bar)
{
    if (S.barlines == 0)
        return;
    set_xdouble(bar, uint32_t(S.bar_type));
    if (S.bar_alone) {
        if (!(next(bar) && kind(next(bar)) == BARSEP)) {
            Node separator = newOrlan(BARSEP, 1);
            insertvc(separator, bar);
            if (S.last[niff_voice()] == bar)
                S.last[niff_voice()] = separator;
        }
    } else if (S.bar_through) {
        set_xnotstaff(bar, 1);
    }
}

// The BAR the bar line and repeat chunks of a measure-start slice shape: the
// one that slice made, else, at the start of a staff (no note yet in its
// system), one made for a repeat or a double bar line that stands there.
// A single bar line there is the system's opening line and makes none.
Node slice_bar(bool make)
{
    if (!S.slice_bar && make && S.measure_slice && !niff_last_note()) {
        S.slice_bar = newOrlan(BAR, 0);
        niff_append(S.slice_bar);
        shape_bar(S.slice_bar);
    }
    return S.slice_bar;
}

RIFFIOSuccess barline_end(NIFFIOChunkContext *, niffBarline *p)
{
    niff_trace(-1, " extendsTo=%d numberOfStaves=%d", int(p->extendsTo), int(p->numberOfStaves));
    ++S.barlines;
    if (S.barlines == 1) {
        S.first_barline_type = p->type;
        S.bar_type = 0;
    } else if (S.barlines == 2) {
        S.bar_type = p->type == bartypeThin ? (S.first_barline_type == bartypeThin ? 1 : 3) : 2;
    }
    S.bar_alone = p->extendsTo == barextThruLastStaff && p->numberOfStaves < 2;
    S.bar_through = p->extendsTo == barextBetweenStaves;
    if (Node bar = S.slice_bar ? S.slice_bar : slice_bar(S.barlines >= 2))
        shape_bar(bar);
    return RIFFIO_OK;
}

// Repeats come as (graphical, logical) pairs; the logical code 10 with the
// graphical code 2 opens a repeat, any other graphical code closes one.
RIFFIOSuccess repeat_end(NIFFIOChunkContext *, niffRepeatSign *p)
{
    niff_trace(-1, " repeat=%d,%d", int(p->graphicalCode), int(p->logicalCode));
    if (p->logicalCode != 10)
        return RIFFIO_OK;
    const bool opens = p->graphicalCode == 2;
    Node bar = slice_bar(true);
    if (opens && bar)
        set_xrightdots(bar, 1);
    else if (bar)
        set_xleftdots(bar, 1);
    else
        S.end_repeat = true;
    return RIFFIO_OK;
}

RIFFIOSuccess alt_ending(NIFFIOTagContext *, BYTE *ending)
{
    if (Node bar = slice_bar(false); bar && (*ending == 1 || *ending == 2))
        set_xgoto_type(bar, int8_t(*ending));
    return RIFFIO_OK;
}

} // namespace

void niff_apply_key(int16_t code)
{
    Node key = signature_node(KEYSIG);
    Node before = previous_of_kind(key, KEYSIG);
    const int count = code <= 7 ? code : code - 7;
    const bool sharps = code <= 7;
    int entries[14], n = 0;
    if (before) {
        const int old_count = std::clamp<int>(xkeycnt(before), 0, 14);
        // The old key's own accidentals are those below 14.
        int old_own = 0;
        bool old_sharps = true;
        for (int i = 0; i < old_count; ++i)
            if (xkeynot(before, i) < 14) {
                old_sharps = xkeynot(before, i) >= 7;
                ++old_own;
            }
        int seen = 0;
        for (int i = 0; i < old_count && n < 7; ++i) {
            const int e = xkeynot(before, i);
            if (e >= 14)
                continue;
            if (old_sharps != sharps || code == 0 || seen >= count)
                entries[n++] = 14 + e;
            ++seen;
        }
        (void)old_own;
        if (xkey(before) == unsigned(code))
            set_xcontext(key, 1);
    }
    const int *order = sharps ? sharp_order : flat_order;
    for (int i = 0; i < count && n < 14; ++i)
        entries[n++] = order[i];
    S.keysig[niff_voice()] = key;
    if (n != 0)
        S.keyed[niff_voice()] = true;
    set_xkey(key, uint8_t(code));
    set_xkeycnt(key, int8_t(n));
    for (int i = 0; i < 14; ++i)
        set_xkeynot(key, i, uint8_t(i < n ? entries[i] : 0));
}

void register_niff_signatures(NIFFIOPParser p)
{
    NIFFIORegisterChunkClef(p, nullptr, clef_end);
    NIFFIORegisterChunkKeySignature(p, nullptr, key_end);
    NIFFIORegisterChunkTimeSignature(p, nullptr, time_end);
    NIFFIORegisterChunkBarline(p, nullptr, barline_end);
    NIFFIORegisterChunkRepeatSign(p, nullptr, repeat_end);
    NIFFIORegisterTagAltEnding(p, NIFFIO_FOURCC_WILDCARD, alt_ending);
}

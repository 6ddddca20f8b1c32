#include "model/chords.h"

#include <algorithm>
#include <cstring>

#include "model/durations.h"
#include "model/layout_records.h"
#include "model/pool.h"
#include "model/undo.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "model/view_state.h"

Node voice_chord_first(Node node)
{
    Node first = node;
    for (Node p = back(node); p; p = back(p)) {
        int k = kind(p);
        if (k == ENDSYST || k == BAR)
            break;
        if (k == NOTE) {
            if (xendvcd(p))
                break;
            first = p;
        }
    }
    return first;
}

Node voice_chord_end(Node node)
{
    for (Node p = node; p; p = next(p))
        if (kind(p) == NOTE && xendvcd(p))
            return p;
    return NIL;
}

int32_t voice_chord(Node note, Node *first, Node *last)
{
    if (!is_note(note)) {
        report_error(4, "Bad call on voice_chord (OrlanOps)");
        *first = *last = note;
        return 0;
    }
    *first = voice_chord_first(note);
    *last = voice_chord_end(note);
    int32_t shortest = 1000000000;
    for (Node p = *first; p; p = next(p)) {
        if (kind(p) == NOTE) {
            int32_t d = durashn(p, 1);
            if (d < shortest)
                shortest = d;
        }
        if (p == *last)
            break;
    }
    return shortest;
}

namespace {

// The chord of a note along its staff chain; false when the note is not in
// one (first and last are then the note itself).
bool staff_chord_bounds(Node note, Node *first, Node *last)
{
    if (note && kind(note) == CDDATA && back(note))
        note = back(back(note)); // CDDATA follows the NTDATA of the chord's last note
    *first = *last = note;
    if (!formatter_vis_noterest(note))
        return false;
    Node f = note;
    for (Node p = chain_prev(f); p && !ends_staff_chord(p); p = chain_prev(f))
        f = p;
    Node l = note;
    while (!ends_staff_chord(l) && chain_next(l))
        l = chain_next(l);
    *first = f;
    *last = l;
    return true;
}

} // namespace

void staff_chord_first_last(Node note, Node *first, Node *last)
{
    if (!staff_chord_bounds(note, first, last))
        report_error(4, "Bad call on staff_chord_first_last (OrlanOps)");
}

int32_t staff_chord_durashn(Node note, Node *first, Node *last)
{
    if (!staff_chord_bounds(note, first, last)) {
        report_error(4, "Bad call on staff_chord_durashn (OrlanOps)");
        return is_note(note) ? durashn(note, 0) : 0;
    }
    int32_t shortest = 1000000000;
    for (Node n = *first; n; n = chain_next(n)) {
        int32_t d = durashn(n, 0);
        if (d < shortest)
            shortest = d;
        if (n == *last)
            break;
    }
    return shortest;
}

void stem_chord(Node note, Node *first, Node *last)
{
    *first = *last = note;
    if (!formatter_vis_noterest(note)) {
        report_error(4, "Error in stem_chord");
        return;
    }
    int dir = stem_dir_of(note);
    for (Node p = chain_prev(note); p && !ends_staff_chord(p) && stem_dir_of(p) == dir; p = chain_prev(p))
        *first = p;
    for (Node n = note; !ends_staff_chord(n);) {
        Node nx = chain_next(n);
        if (!nx || stem_dir_of(nx) != dir)
            break;
        *last = n = nx;
    }
}

Node barsep(Node bar)
{
    if (!bar || kind(bar) != BAR) {
        report_error(4, "Bad call on barsep (OrlanOps)");
        return NIL;
    }
    // The run that holds the bar ends at the next note or system end.
    Node end = next(bar);
    while (end && kind(end) != NOTE && kind(end) != ENDSYST)
        end = next(end);
    if (!end)
        return NIL;
    return findfirst(BARSEP, end, 0);
}

namespace {

// Completes a staff chord given by one of its ends.
bool complete_chord(Node *first, Node *last)
{
    if (*first && !*last) {
        Node l = *first;
        while (!ends_staff_chord(l) && chain_next(l))
            l = chain_next(l);
        *last = l;
    } else if (!*first && *last) {
        Node f = *last;
        for (Node p = chain_prev(f); p && !ends_staff_chord(p); p = chain_prev(f))
            f = p;
        *first = f;
    }
    return *first && *last;
}

// Calls visit on every note of the chord in chain order until it answers
// a node.
template <class Visit> Node each_chord_note(Node first, Node last, Visit visit)
{
    for (Node n = first; n; n = chain_next(n)) {
        if (Node r = visit(n))
            return r;
        if (n == last)
            break;
    }
    return NIL;
}

Node chord_clef(Node first, Node last)
{
    Node clef_a = NIL, note_a = NIL, clef_b = NIL, note_b = NIL;
    each_chord_note(first, last, [&](Node n) {
        Node c = findfirst(CLEF, n, ENDSYST);
        if (!c)
            return NIL;
        if (!clef_a) {
            clef_a = c;
            note_a = n;
            return NIL;
        }
        if (xclef(c) == xclef(clef_a))
            return NIL;
        clef_b = c;
        note_b = n;
        return n;
    });
    if (!clef_b)
        return clef_a;
    // Two voices disagree: the clef of the voice that has stayed on this
    // staff longest wins.
    Node pa = findprev_until(PRINT, note_a, 0, 0), pb = findprev_until(PRINT, note_b, 0, 0);
    if (!pa || !pb)
        return clef_a;
    int16_t start_staff = int16_t(xsstaff(pa));
    while (xlhrh(pa) == 0) {
        if (xlhrh(pb) != 0)
            return clef_a;
        if (xsstaff(pa) != start_staff)
            return clef_b;
        if (xsstaff(pb) != start_staff)
            return clef_a;
        pa = findprev_until(PRINT, pa, 0, 0);
        pb = findprev_until(PRINT, pb, 0, 0);
        if (!pa || !pb)
            return clef_a;
    }
    return clef_b;
}

Node chord_bar(Node first, Node last)
{
    // A placed bar line wins over an unplaced one, and among unplaced ones a
    // bar before a note wins over a bar before a rest.
    Node choice = findfirst(BAR, first, ENDSYST);
    bool choice_rest = xrest(first);
    for (Node n = last; n && n != first; n = chain_prev(n)) {
        Node b = findfirst(BAR, n, ENDSYST);
        if (!b)
            continue;
        bool placed = xbarx(b) != -30000;
        bool better = placed || !choice ||
                      (xbarx(choice) == -30000 && choice_rest && !xrest(n));
        if (better) {
            choice = b;
            choice_rest = xrest(n);
        }
    }
    return choice;
}

Node chord_line(Node first, Node last)
{
    int32_t first_x = xhdx(ntdata_of(first));
    Node prev = chain_prev(first), after = chain_next(last);
    int32_t left = (!prev || startstf(prev)) ? 0 : (first_x + xhdx(ntdata_of(prev))) / 2;
    int32_t right = after ? (xhdx(ntdata_of(last)) + xhdx(ntdata_of(after))) / 2 : 30000;
    auto fits = [&](Node l) {
        if (xmetaline(l) != 1)
            return false;
        int32_t sx = xstartx(l);
        return (sx >= left && sx <= right) || (sx <= first_x && xendx(l) >= first_x);
    };
    uint32_t first_voice = xvoice(first);
    return each_chord_note(first, last, [&](Node n) {
        if (n != first && xvoice(n) == first_voice)
            return NIL;
        for (Node l = findnext_until(LINE, n, ENDSYST, 0); l; l = findnext_until(LINE, l, ENDSYST, 0))
            if (fits(l))
                return l;
        for (Node l = findprev_until(LINE, n, ENDSYST, 0); l; l = findprev_until(LINE, l, ENDSYST, 0))
            if (fits(l))
                return l;
        return NIL;
    });
}

} // namespace

Node search_staff_chord(int kind_sought, Node first, Node last, int voice)
{
    if (!complete_chord(&first, &last))
        return NIL;
    if (voice == ANY_VOICE) {
        if (kind_sought == CLEF)
            return chord_clef(first, last);
        if (kind_sought == BAR)
            return chord_bar(first, last);
        if (kind_sought == LINE)
            return chord_line(first, last);
    }
    return each_chord_note(first, last, [&](Node n) {
        if (voice != ANY_VOICE && int(xvoice(n)) != voice)
            return NIL;
        return findfirst(kind_sought, n, ENDSYST);
    });
}

uint64_t chord_run_kinds(Node first)
{
    Node last = NIL;
    if (!complete_chord(&first, &last))
        return 0;
    uint64_t present = 0;
    each_chord_note(first, last, [&](Node n) {
        present |= run_kinds(n);
        return NIL;
    });
    return present;
}

namespace {

bool prints_on(const VDATA &vd, int16_t staff, int16_t layer)
{
    return vd.print && vd.sys_end && xsstaff(vd.print) + first_pstaff == staff && xlayer(vd.print) == layer;
}

// The voices printed on each staff and layer of the system, in voice order.
// A pass asks findfirst_on_staff for every kind of item, staff and layer at
// a system's end; the voices' PRINTs are read once in a run of a pass, as
// only the relink pass moves a voice on to another PRINT.
struct StaffVoices {
    uint32_t run = 0;
    int8_t first[MAX_STAVES][CHAIN_LAYERS];
    int8_t after[MAX_VOICES];
};
StaffVoices staff_voices;

constexpr int NOT_KEPT = -2;

// The first voice on staff and layer, -1 when none; NOT_KEPT outside a
// pass, or for a staff or layer no system has.
int first_voice_on(int16_t staff, int16_t layer)
{
    if (format_pass_run == 0 || staff < 0 || staff >= MAX_STAVES || layer < 0 || layer >= CHAIN_LAYERS)
        return NOT_KEPT;
    StaffVoices &sv = staff_voices;
    if (sv.run != format_pass_run) {
        sv.run = format_pass_run;
        std::memset(sv.first, -1, sizeof sv.first);
        for (int v = std::min<int>(voice_count, MAX_VOICES) - 1; v >= 0; --v) {
            const VDATA &vd = voice_data[v];
            sv.after[v] = -1;
            if (!vd.print || !vd.sys_end)
                continue;
            int32_t s = xsstaff(vd.print) + first_pstaff, l = xlayer(vd.print);
            if (s < 0 || s >= MAX_STAVES || l < 0 || l >= CHAIN_LAYERS)
                continue;
            sv.after[v] = sv.first[s][l];
            sv.first[s][l] = int8_t(v);
        }
    }
    return sv.first[staff][layer];
}

} // namespace

Node findfirst_on_staff(int kind_sought, int16_t staff, int16_t layer)
{
    // What stands before the system end of a voice printed there; whether
    // the voice is active is asked last, as it walks the voice to its first
    // PRINT.
    auto in_voice = [&](int v) { return voice_inactive(v) ? NIL : findfirst(kind_sought, voice_data[v].sys_end, ENDSYST); };
    const int kept = first_voice_on(staff, layer);
    if (kept != NOT_KEPT) {
        for (int v = kept; v >= 0; v = staff_voices.after[v])
            if (Node r = in_voice(v))
                return r;
        return NIL;
    }
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
        if (prints_on(voice_data[v], staff, layer))
            if (Node r = in_voice(v))
                return r;
    return NIL;
}

void set_barsep(Node bar, bool on)
{
    if (!bar || kind(bar) != BAR) {
        report_error(4, "Bad call on barsep (OrlanOps)");
        return;
    }
    if (on) {
        if (!barsep(bar))
            insertvc_with_undo(newOrlan(BARSEP, current_context), back(bar));
        return;
    }
    while (Node b = barsep(bar))
        removevc_with_undo(b);
}

// The time slices of one staff of an export: the staff's chords from all
// its print-chain layers in time order, a measure-start slice at the staff's
// start and at every bar line, an event slice for each time a chord starts,
// and the clefs, keys, time signatures and bar lines they bring.
#include "interchange/niff_export.h"

#include <algorithm>
#include <set>

#include "engine/chain_walk.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/symbol_metrics.h"

namespace {

constexpr int32_t NEAR = 50;
constexpr int16_t BAR_NOT_PLACED = -30000; // a bar line the page did not draw

// Where a bar line stands: the page draws one of the bar lines of a staff's
// voices; a voice's own may keep no place (a voice drawn beside another),
// and the place of what follows it stands in.
int16_t bar_x(Node bar, int16_t instead)
{
    return xbarx(bar) != BAR_NOT_PLACED ? int16_t(xbarx(bar)) : instead;
}

struct StaffChord {
    std::vector<Node> notes;
    int32_t time;
    int layer;
};

struct ClefRow {
    BYTE shape;
    SIGNEDBYTE step;
    BYTE octave;
};
// By clef code; a code past the table is written as no clef the reader knows.
constexpr ClefRow clef_rows[] = {{1, 2, 0}, {2, 6, 0}, {3, 4, 0}, {3, 6, 0}, {3, 0, 0}, {5, 2, 1},
                                 {2, 4, 0}, {4, 4, 0}, {4, 4, 0}, {4, 4, 0}, {3, 2, 0}};

bool chained(Node note)
{
    Node d = ntdata_of(note);
    return d && xpback(d);
}

// The first note of the voice chord note is in.
Node voice_chord_start(Node note)
{
    Node start = note;
    for (Node p = back(note); p && kind(p) != ENDSYST; p = back(p))
        if (kind(p) == NOTE) {
            if (xendvcd(p))
                break;
            start = p;
        }
    return start;
}

// A whole-measure rest stands for the rests of its measures, which stay
// off the chain.
bool stands_for_measures(Node note)
{
    Node d = ntdata_of(note);
    return xrest(note) && d && xrestchar(d) != 0;
}

// How long a voice chord lasts: its shortest note.
int32_t shortest_of(const std::vector<Node> &notes)
{
    int32_t shortest = INT32_MAX;
    for (Node m : notes)
        shortest = std::min(shortest, int32_t(durashn(m, 0)));
    return shortest;
}

// Voice chords before start in its measure that the chain lost whole.
void add_lost_before(Node start, const StaffChord &c, std::vector<StaffChord> *lost)
{
    int32_t time = c.time;
    std::vector<Node> notes;
    for (Node n = back(start); n; n = back(n)) {
        const int k = kind(n);
        const bool chord_ends = k != NOTE || xendvcd(n);
        if (!notes.empty() && chord_ends) {
            if (std::any_of(notes.begin(), notes.end(), chained))
                return;
            time -= shortest_of(notes);
            std::reverse(notes.begin(), notes.end());
            lost->push_back({notes, time, c.layer});
            notes.clear();
        }
        if (k == ENDSYST || k == BAR || k == PRINT || (k == NOTE && !ntdata_of(n)))
            return;
        if (k == NOTE)
            notes.push_back(n);
    }
}

// The page draws one value on each side of a staff chord and takes the
// notes of other values, and rests beside notes, out of the chain; the file
// has them all. A voice chord that lost some notes gets them after its own;
// voice chords that follow it in its measure, lost whole, come at their
// times (up to a change of staff).
void add_notes_off_the_chain(std::vector<StaffChord> &chords)
{
    std::vector<StaffChord> lost;
    for (StaffChord &c : chords) {
        std::set<int> voices;
        std::vector<Node> starts;
        for (Node n : c.notes)
            if (voices.insert(int(xvoice(n))).second)
                starts.push_back(voice_chord_start(n));
        for (Node start : starts) {
            add_lost_before(start, c, &lost);
            int32_t time = c.time;
            bool own = true;         // the voice chord in c
            std::vector<Node> notes; // the voice chord being read
            for (Node n = start; n; n = next(n)) {
                const int k = kind(n);
                if (k == ENDSYST || k == BAR || k == PRINT || (k == NOTE && !ntdata_of(n)))
                    break;
                if (k != NOTE)
                    continue;
                notes.push_back(n);
                if (!xendvcd(n))
                    continue;
                if (!own && std::any_of(notes.begin(), notes.end(), chained))
                    break;
                const int32_t shortest = shortest_of(notes);
                const bool whole_measures = std::any_of(notes.begin(), notes.end(), stands_for_measures);
                std::erase_if(notes, chained);
                if (own)
                    c.notes.insert(c.notes.end(), notes.begin(), notes.end());
                else
                    lost.push_back({notes, time, c.layer});
                if (whole_measures)
                    break;
                notes.clear();
                time += shortest;
                own = false;
            }
        }
    }
    chords.insert(chords.end(), lost.begin(), lost.end());
}

std::vector<StaffChord> staff_chords(int16_t staff)
{
    std::vector<StaffChord> chords;
    for (int layer = 0; layer < CHAIN_LAYERS; ++layer)
        for (Node n = chain_first(staff, layer); n;) {
            StaffChord c{{}, 0, layer};
            while (n) {
                c.notes.push_back(n);
                const bool end = ends_staff_chord(n);
                n = chain_next(n);
                if (end)
                    break;
            }
            c.time = chord_time(c.notes.back());
            chords.push_back(std::move(c));
        }
    add_notes_off_the_chain(chords);
    std::stable_sort(chords.begin(), chords.end(),
                     [](const StaffChord &a, const StaffChord &b) { return a.time < b.time; });
    return chords;
}

int16_t note_x(Node note)
{
    Node d = ntdata_of(note);
    return d ? xhdx(d) : 0;
}

void slice(BYTE type, int64_t ticks, int16_t x)
{
    niff_need(NIFFIOchunkTimeSlice(type, ticks_to_rational(ticks)), "NIFFIOchunkTimeSlice");
    niff_need(NIFFIOtagAbsPlacement(niff_units(x - niff_out.measure_x), niff_units(niff_out.staff_height)),
              "NIFFIOtagAbsPlacement");
}

void export_niff_clef(Node clef)
{
    const unsigned code = xclef(clef);
    const ClefRow row = code < std::size(clef_rows) ? clef_rows[code] : ClefRow{clefshapeGuitarTab, 4, 0};
    niff_need(NIFFIOchunkClef(row.shape, row.step, row.octave), "NIFFIOchunkClef");
    if (xsmallclef(clef))
        niff_need(NIFFIOtagSmallSize(), "NIFFIOtagSmallSize");
}

int key_code(Node keysig)
{
    return int(xkey(keysig) % 15);
}

void export_niff_keysig(Node keysig)
{
    const int count = std::clamp<int>(xkeycnt(keysig), 0, 14);
    if (count > 0 && xkeynot(keysig, 0) >= 14) {
        // Cancelling naturals first: the reader is told the key they cancel.
        for (Node n = back(keysig); n; n = back(n))
            if (kind(n) == KEYSIG) {
                niff_need(NIFFIOchunkKeySignature(SIGNEDBYTE(-key_code(n))), "NIFFIOchunkKeySignature");
                break;
            }
    }
    niff_need(NIFFIOchunkKeySignature(SIGNEDBYTE(key_code(keysig))), "NIFFIOchunkKeySignature");
}

void export_niff_timesig(Node timesig)
{
    // Common and cut time are top numbers 255 and 254 in a signed byte.
    if (xtimetype(timesig) == 2)
        niff_need(NIFFIOchunkTimeSignature(-1, 255), "NIFFIOchunkTimeSignature");
    else if (xtimetype(timesig) == 1)
        niff_need(NIFFIOchunkTimeSignature(-2, 255), "NIFFIOchunkTimeSignature");
    else
        niff_need(NIFFIOchunkTimeSignature(SIGNEDBYTE(std::clamp<int>(xbpm(timesig), 0, 127)),
                                           BYTE(std::clamp<int>(xbeat(timesig), 0, 255))),
                  "NIFFIOchunkTimeSignature");
}

void export_niff_barline(Node bar, bool last_staff_of_system)
{
    const bool alone = (next(bar) && kind(next(bar)) == BARSEP) || last_staff_of_system;
    const BYTE extends = alone ? barextThruLastStaff : xnotstaff(bar) ? barextBetweenStaves : barextThruSpace;
    if (xrightdots(bar))
        niff_need(NIFFIOchunkRepeatSign(2, 10), "NIFFIOchunkRepeatSign");
    niff_need(NIFFIOchunkBarline(xdouble(bar) == 3 ? bartypeThick : bartypeThin, extends, 1), "NIFFIOchunkBarline");
    if (xdouble(bar) != 0)
        niff_need(NIFFIOchunkBarline(xdouble(bar) == 2 ? bartypeThick : bartypeThin, extends, 1),
                  "NIFFIOchunkBarline");
    if (xleftdots(bar))
        niff_need(NIFFIOchunkRepeatSign(1, 10), "NIFFIOchunkRepeatSign");
}

// The slice of a measure's start, with the first or second ending its bar
// begins; the bar line itself is left to the caller.
void measure_start_slice(int64_t time, int16_t x, Node bar)
{
    niff_out.measure_time = int32_t(time);
    slice(tsMeasureStart, time, x);
    niff_out.measure_x = x;
    if (bar && (xgoto_type(bar) == 1 || xgoto_type(bar) == 2))
        niff_need(NIFFIOtagAltEnding(BYTE(xgoto_type(bar))), "NIFFIOtagAltEnding");
}

void export_niff_measure_start(int64_t time, int16_t x, Node bar, bool last_staff)
{
    measure_start_slice(time, x, bar);
    if (bar)
        export_niff_barline(bar, last_staff);
}

// The symbols in front of a chord's notes in their voices (bar first).
void run_symbols(const std::vector<StaffChord> &chords, size_t from, size_t to, Node *bar,
                 std::vector<Node> *signatures)
{
    std::set<uint32_t> seen;
    for (size_t i = from; i < to; ++i)
        for (Node note : chords[i].notes) {
            Node start = note;
            while (back(start) && kind(back(start)) != NOTE && kind(back(start)) != ENDSYST)
                start = back(start);
            for (Node n = start; n && n != note; n = next(n)) {
                const int k = kind(n);
                if (k == BAR && (!*bar || (xbarx(*bar) == BAR_NOT_PLACED && xbarx(n) != BAR_NOT_PLACED)))
                    *bar = n;
                else if ((k == CLEF || k == KEYSIG || k == TIMESIG) && seen.insert(n.ix).second &&
                         std::none_of(signatures->begin(), signatures->end(),
                                      [k](Node s) { return kind(s) == k; }))
                    signatures->push_back(n);
            }
        }
}

void write_signatures(const std::vector<Node> &signatures)
{
    for (int k : {CLEF, KEYSIG, TIMESIG})
        for (Node s : signatures)
            if (kind(s) == k)
                k == CLEF ? export_niff_clef(s) : k == KEYSIG ? export_niff_keysig(s) : export_niff_timesig(s);
}

// A bar after the last chord of any layer, before the system's end. A
// whole-measure rest stands for the other rests of its measure, and a
// multi-measure rest for those of all its measures and the bars between
// them: they stay in the voice, off the staff chain, and the bar that ends
// the last of its measures is the chord's.
Node trailing_bar(const std::vector<StaffChord> &chords)
{
    for (auto c = chords.rbegin(); c != chords.rend(); ++c) {
        Node last = c->notes.back();
        Node d = ntdata_of(last);
        const int restchar = xrest(last) && d ? int(xrestchar(d)) : 0;
        Node cd = restchar == 2 ? chord_cd(last) : NIL;
        int bars_inside = cd ? std::max<int>(xrcmeas(cd), 1) - 1 : 0;
        for (Node n = next(last); n; n = next(n)) {
            const int k = kind(n);
            if (k == BAR && bars_inside-- <= 0)
                return n;
            if (k == ENDSYST || (k == NOTE && !(restchar && xrest(n))))
                break;
        }
    }
    return NIL;
}

// The clef, key or time signature in force at a system's first note: the
// search back stops where the voice's previous system's search began.
Node in_force(int k, Node first)
{
    NiffExport::Signatures &memo = niff_out.signatures[int(xvoice(first))];
    const int slot = k == CLEF ? 0 : k == KEYSIG ? 1 : 2;
    Node found = NIL;
    for (Node n = back(first); n && !found; n = back(n)) {
        if (n == memo.from)
            found = memo.found[slot];
        else if (kind(n) == k)
            found = n;
    }
    memo.next_found[slot] = found;
    return found;
}

// Clefs and keys are restated at every system's start; a time signature
// only where it stands, or a reader shows it on every system.
bool restated_at_system_start(Node signature, Node first)
{
    if (kind(signature) != TIMESIG)
        return true;
    for (Node n = back(first); n; n = back(n)) {
        if (n == signature)
            return true;
        if (kind(n) == ENDSYST)
            return xstartpiece(n);
    }
    return true;
}

bool last_staff_of_system(int16_t staff)
{
    return staff + 1 >= pstaves || staff_data[staff + 1].sysstart;
}

} // namespace

void export_niff_timeslices(int16_t staff)
{
    const std::vector<StaffChord> chords = staff_chords(staff);
    const bool last_staff = last_staff_of_system(staff);
    // The chords that start the staff, and a bar just before them
    // (after the system's clef and key): the staff's start is that bar's
    // measure start, and the bar line follows the signatures there.
    size_t first_run = 0;
    while (first_run < chords.size() && chords[first_run].time <= NEAR)
        ++first_run;
    Node start_bar = NIL;
    std::vector<Node> start_symbols;
    run_symbols(chords, 0, first_run, &start_bar, &start_symbols);
    niff_out.measure_x = note_x(chords.empty() ? NIL : chords.front().notes.front());
    measure_start_slice(niff_out.system_time, niff_out.measure_x, start_bar);
    if (!chords.empty()) {
        Node first = chords.front().notes.front();
        std::vector<Node> signatures;
        for (int k : {CLEF, KEYSIG, TIMESIG})
            if (Node s = in_force(k, first); s && restated_at_system_start(s, first))
                signatures.push_back(s);
        NiffExport::Signatures &memo = niff_out.signatures[int(xvoice(first))];
        memo.from = first;
        std::copy(std::begin(memo.next_found), std::end(memo.next_found), std::begin(memo.found));
        write_signatures(signatures);
    }
    if (start_bar)
        export_niff_barline(start_bar, last_staff);
    int32_t end_time = 0;
    for (size_t i = 0; i < chords.size();) {
        size_t j = i;
        while (j < chords.size() && chords[j].time - chords[i].time <= NEAR)
            ++j;
        const int64_t time = int64_t(niff_out.system_time) + chords[i].time;
        Node bar = NIL;
        std::vector<Node> signatures;
        // The staff's start wrote the first chords' bar and signatures.
        if (chords[i].time > NEAR)
            run_symbols(chords, i, j, &bar, &signatures);
        if (bar)
            export_niff_measure_start(time, bar_x(bar, note_x(chords[i].notes.front())), bar, last_staff);
        write_signatures(signatures);
        slice(tsEvent, time - niff_out.measure_time, note_x(chords[i].notes.front()));
        for (size_t c = i; c < j; ++c) {
            export_niff_chord(chords[c].notes);
            for (Node n : chords[c].notes)
                end_time = std::max(end_time, chords[c].time + int32_t(durashn(n, 0)));
        }
        i = j;
    }
    if (Node bar = trailing_bar(chords)) {
        const int32_t length = std::max(staff_data[staff].staff_syswc, end_time);
        export_niff_measure_start(int64_t(niff_out.system_time) + length, bar_x(bar, system_right_x(staff)), bar,
                                  last_staff);
    }
}

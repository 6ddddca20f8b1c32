// Measures of rests with their bar lines put into every voice that takes
// part, starting new systems and pages when asked.
#include <algorithm>
#include <vector>

#include "documents/header.h"
#include "editing/measures.h"
#include "editing/signatures.h"
#include "engine/system_drawing.h"
#include "engine/systems.h"
#include "midi/midi_services.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/in_force.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "model/voice_edits.h"

// Writes measures of rests into the voices. make_measures first finds one place per voice, then
// works out the rests of a single measure from the meter, and inserts that same measure the
// requested number of times in each voice that has a place. New nodes go in directly before the
// place, which itself stays put, so they come out in the order they were made. Places are found
// through the insertion point and the shared system_nodes and time_nodes tables, so all of them
// are settled before the first insertion.
MeasureRequest measure_request;

namespace {

constexpr int MAX_RESTS = 16;
constexpr int32_t BOUNDARY = 50;
constexpr int16_t NOTATED_DURATIONS = 42; // playback lengths from the notation

// Finds the smallest n whose power of two reaches v, then checks that it hits v exactly: 8 gives
// 3, while 6 stops at 8 and gives -1. Zero also gives -1.
int log2_exact(int v)
{
    int n = 0;
    while ((1 << n) < v)
        ++n;
    return (1 << n) == v ? n : -1;
}

Node new_rest(const MeasureRest &r, bool one_staff)
{
    Node n = newOrlan(NOTE, 0);
    set_xrest(n, 1);
    set_xendvcd(n, 1);
    set_xlgval(n, uint32_t(r.lgval));
    set_xdots(n, uint32_t(r.dots));
    set_xtupl(n, 1);
    set_xintimeof(n, 4);
    set_xvolume(n, 100);
    // Rests put on one staff only are kept apart from the other voices'.
    if (one_staff)
        set_xseparate(n, 1);
    return n;
}

// False for NIL and for a node that is not a note, such as the end of a system, so a voice that
// has run out by t counts as having no boundary there.
bool note_near(Node n, int32_t t)
{
    return n && kind(n) == NOTE && std::abs(find_time_in_system(n) - t) <= BOUNDARY;
}

// Bars of the system the measures go into, before and after place.
int count_system_bars(Node place)
{
    int bars = 0;
    for (Node p = back(place); p && kind(p) != ENDSYST; p = back(p))
        bars += kind(p) == BAR;
    // An ENDSYST as place already opens the next system, so counting on from it would add bars the
    // measures do not share a system with.
    if (kind(place) != ENDSYST)
        for (Node p = place; p && kind(p) != ENDSYST; p = next(p))
            bars += kind(p) == BAR;
    return bars;
}

// Systems on the page the measures go into, the current one included.
int count_page_systems(Node place)
{
    // Starts at 1 for the system holding place. Two ordinary ENDSYST nodes behind it make 3; the
    // one that ends the previous page or starts the piece stops the count without adding to it.
    int systems = 1;
    for (Node p = back(place); p; p = back(p))
        if (kind(p) == ENDSYST) {
            if (xstartpiece(p) || xendpage(p))
                break;
            ++systems;
        }
    return systems;
}

// The measures go right before each voice's note at the insertion point's
// time (its run of symbols stays before the note), or before the ENDSYST
// that starts the next system.
bool find_places(const MeasureRequest &r, Node places[MAX_VOICES])
{
    if (r.new_piece) {
        for (int v = 0; v < voice_count; ++v) {
            Node e = piece_start[v];
            while (e && next(e))
                e = next(e);
            places[v] = e;
        }
        return true;
    }
    Node at = insertion_point;
    const int16_t staff = find_sstaff(at);
    if (r.before_note) {
        const int32_t t = find_time_in_system(at);
        nodes_at_system(system_number(at, 0), 0);
        nodes_at_time(t, 1, 0);
        bool boundary = true;
        for (int v = 0; v < voice_count; ++v) {
            if (voice_inactive(v) || !time_nodes[v] || (!r.all_staves && find_sstaff(time_nodes[v]) != staff))
                continue;
            places[v] = time_nodes[v];
            boundary = boundary && note_near(time_nodes[v], t);
        }
        // The user is asked only when all staves take part, and refusing leaves the music
        // untouched because nothing has been inserted yet.
        if (r.all_staves && !boundary &&
            !really_alert("The insertion point is not at a timing boundary for all voices", 0))
            return false;
        // A note chosen that is not a chord's first: its chord's first note.
        for (int v = 0; v < voice_count; ++v)
            if (places[v] && kind(places[v]) == NOTE)
                places[v] = voice_chord_first(places[v]);
    } else {
        nodes_at_system(int16_t(system_number(at, 0) + 1), 0);
        for (int v = 0; v < voice_count; ++v)
            if (!voice_inactive(v) && system_nodes[v] &&
                (r.all_staves || find_sstaff(system_nodes[v]) == staff))
                places[v] = system_nodes[v];
    }
    // A voice that should take part but got no place is reported, yet the insertion still goes
    // ahead for the voices that have one.
    for (int v = 0; v < voice_count; ++v) {
        if (voice_inactive(v) || places[v] || !system_nodes[v])
            continue;
        if (r.all_staves || find_sstaff(next(system_nodes[v])) == staff)
            report_error(4, "at_sys_time logic error in make_measures");
    }
    return true;
}

struct VoiceInsertion {
    Node place;
    bool counts_pages; // the voice whose new pages are counted
    const std::vector<MeasureRest> *rests;
    const MeasureRequest *request;
};

// A new system (and perhaps page) starts just before place.
void start_system(Node place, bool page, bool counts_pages)
{
    Node e = newOrlan(ENDSYST, current_context);
    int16_t bracket = 0, brace = 0;
    get_bracket(back(place), &bracket, &brace);
    set_xbracket(e, uint32_t(bracket));
    set_xbrace(e, uint32_t(brace));
    set_xendpage(e, page ? 1 : 0);
    insertvc_with_undo(e, back(place));
    // Every voice gets its own ENDSYST for the same page, so page_count may rise for one voice
    // only.
    if (page && counts_pages)
        ++page_count;
    // Done before the clef and key copies below go in, so it cannot take those away.
    remove_redundant_signatures(e);
    if (option_word(current_context, OPT_CLEF_AT_SYSTEMS))
        if (Node clef = findprev_until(CLEF, e, 0, 0)) {
            Node copy = copyOrlan(clef);
            set_xsmallclef(copy, 0);
            set_xcontext(copy, int8_t(current_context));
            insertvc_with_undo(copy, e);
        }
    if (option_word(current_context, OPT_KEY_AT_SYSTEMS))
        if (Node key = findprev_until(KEYSIG, e, 0, 0)) {
            Node copy = copyOrlan(key);
            remove_naturals_from_key(copy);
            set_xcontext(copy, int8_t(current_context));
            Node after_clef = findnext(CLEF, e);
            insertvc_with_undo(copy, after_clef ? after_clef : e);
        }
}

void insert_in_voice(const VoiceInsertion &in)
{
    const MeasureRequest &r = *in.request;
    Node place = in.place;
    // The new bars follow the last bar before place: when that one has a BARSEP, each of them gets
    // one too.
    Node bar_in_force = findprev_until(BAR, place, 0, 0);
    const bool with_barsep = bar_in_force && barsep(bar_in_force);
    int bars = count_system_bars(place);
    int systems = count_page_systems(place);
    const bool one_staff = !r.all_staves && !r.new_piece;
    for (int m = 1; m <= r.count; ++m) {
        Node first = NIL, last = NIL;
        for (const MeasureRest &rest : *in.rests) {
            Node n = new_rest(rest, one_staff);
            insertvc_with_undo(n, back(place));
            first = first ? first : n;
            last = n;
        }
        if (first)
            set_default_performance(first, last, 1, 1, NOTATED_DURATIONS, 0);
        if (with_barsep)
            insertvc_with_undo(newOrlan(BARSEP, current_context), back(place));
        // The bar closes the measure, so it goes in after the rests and any BARSEP.
        insertvc_with_undo(newOrlan(BAR, 0), back(place));
        // A full system ends here, unless this was the last measure.
        if ((r.new_piece || !r.on_current_system) && ++bars >= r.per_system && m != r.count) {
            // A page ends only when all staves take part or the piece is new; measures for one
            // staff start new systems but never a page. With 6 per page, the break after the sixth
            // system ends the page and systems restarts at 1.
            const bool page = (r.all_staves || r.new_piece) && systems >= r.per_page;
            start_system(place, page, in.counts_pages);
            systems = page ? 1 : systems + 1;
            bars = 0;
        }
    }
}

} // namespace

// Fills rests, which must have room for 16 entries, and returns how many were written. A bad beat
// value is reported and gives 0; beats of zero or less give 0 without a report.
int make_measure_rests(int16_t beats, int16_t beat_value, MeasureRest *rests)
{
    const int lg = log2_exact(beat_value);
    if (lg < 0 || beat_value > 64) {
        report_error(4, "Insert measures: beat value must be a power of two");
        return 0;
    }
    // Beats are grouped in threes for any meter in eighths and for three beats of any value: 6/8
    // becomes two dotted quarters, 3/4 one dotted half, and 7/8 two dotted quarters and an eighth.
    const bool compound = beat_value == 8 || beats == 3;
    int n = 0, remaining = beats;
    while (remaining > 0 && n < MAX_RESTS) {
        MeasureRest r{int16_t(lg + 1), 0};
        --remaining;
        if (compound && remaining >= 2) {
            // Three beats in one dotted rest.
            --r.lgval;
            r.dots = 1;
            remaining -= 2;
        } else {
            // Each pass doubles the rest, which takes 1, then 2, then 4 more beats, and stops at a
            // whole rest. 4/4 goes from quarter to half to whole; 5/4 gives a whole rest and then
            // a quarter.
            for (int step = 1; remaining >= step && r.lgval > 1; step *= 2) {
                --r.lgval;
                remaining -= step;
            }
        }
        rests[n++] = r;
    }
    return n;
}

int16_t make_measures(const MeasureRequest &r)
{
    if (r.new_piece && !r.grand_staff && voice_count > 1) {
        delete_voice(1, nullptr);
        // The staff left alone has no second staff to brace.
        if (Node print = findnext(PRINT, piece_start[0]))
            set_xfirst_brace(print, 0);
    }
    if (!r.new_piece && !insertion_point)
        return 0;
    Node places[MAX_VOICES] = {};
    if (!find_places(r, places))
        return 0;
    MeasureRest rests[MAX_RESTS];
    const int n = make_measure_rests(r.beats, r.beat_value, rests);
    if (n == 0)
        return 0;
    const std::vector<MeasureRest> one_measure(rests, rests + n);
    int16_t counting = selected_voice >= 0 && selected_voice < voice_count ? selected_voice : 0;
    // The selected voice may not take part, and then no page would be counted, so the first voice
    // with a place does the counting.
    if (!places[counting])
        counting = int16_t(std::find_if(places, places + voice_count, [](Node p) { return p != NIL; }) - places);
    // Cleared only now, since find_places reads it.
    insertion_point = NIL;
    for (int v = 0; v < voice_count; ++v)
        if (places[v])
            insert_in_voice({places[v], v == counting, &one_measure, &r});
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
    return 1;
}

// The width of every measure, estimated from the spacing curve before any
// system exists, for the Systems... command. Measures that hold nothing but
// plain rests are merged into one record, which gets the width of a rest
// measure.
#include <algorithm>

#include "engine/page_queries.h"
#include "engine/rest_measures.h"
#include "engine/spacing.h"
#include "engine/systems.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/report_error.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

// Walks the active voices in step, one measure per pass, and turns the piece into records of
// estimated width, bar count and staff count. Starting a scan sets each voice's position here and
// its printed staff in voice_sstaff; each request for a record then reads both arrays, advances
// them past the measures it used, and returns 0 once no voice has a note left. Starting another
// scan discards the running one. The minimum widths are held separately and keep their starting
// values until they are loaded.
Node measure_positions[64];

namespace {

int16_t rest_bar_width = 350;   // parameter 393
int16_t grace_min_width = 30;   // parameter 259
int16_t note_min_width = 60;    // parameter 260

// The staff each voice prints on at its position (-1 none), kept along the
// walk so that no measure searches back for its PRINT.
int16_t voice_sstaff[MAX_VOICES];

// What one voice's measure from its position holds.
struct VoiceMeasure {
    int32_t width = 0;
    bool complete = false; // holds something other than plain rests
    bool exhausted = false;
    Node next; // the first note after its bar line
    int16_t staves = 0;
};

// Searches back from the note for whichever comes first, a bar line or earlier music. Reaching the
// start of the list also counts as a bar start.
bool at_bar_start(Node note)
{
    for (Node p = back(note); p; p = back(p)) {
        int k = kind(p);
        if (k == BAR)
            return true;
        if (k == ENDSYST) {
            if (xstartpiece(p))
                return true;
            continue; // a bar line closing the previous system counts
        }
        if (k == NOTE || k == NTDATA || k == CDDATA || k == CDDATA2)
            return false;
    }
    return true;
}

// The ENDSYST that starts note's system when note is its first note.
Node system_start_of(Node note)
{
    for (Node p = back(note); p; p = back(p)) {
        int k = kind(p);
        if (k == ENDSYST)
            return p;
        if (k == NOTE)
            return NIL;
    }
    return NIL;
}

void take_staff(int16_t sstaff, int16_t *staves)
{
    // Staves count from 0, so staff 2 means three staves, and -1 changes nothing. The sum is made
    // in int and capped, since 32767 + 1 would not fit the result.
    if (sstaff >= 0)
        *staves = std::max<int16_t>(*staves, int16_t(std::min<int>(sstaff + 1, 32767)));
}

// Adds up chord widths until a bar line, the end of the piece or the last note. The nodes between
// one chord's first note and the next chord are searched as well, because bar lines and PRINTs
// stand there. It updates voice_sstaff[v] on the way, so a caller that gives the measure back must
// restore that entry too.
VoiceMeasure measure_voice(int v, Node pos, int pass)
{
    VoiceMeasure m;
    take_staff(voice_sstaff[v], &m.staves);
    for (Node n = pos; n;) {
        int16_t w = 0, clef = 0, notes = 0, special = 0;
        Node after = chord_estimated_width(n, &w, &clef, &notes, &special);
        // A chord counts only while the voice prints on a staff. The PRINTs after its first note
        // are read later, so they affect the next chord's width, not this one's.
        if (voice_sstaff[v] >= 0)
            m.width += w;
        if (clef || notes || special)
            m.complete = true;
        bool bar_end = false;
        for (Node p = next(n); p && p != after; p = next(p)) {
            int k = kind(p);
            if (k == BAR) {
                bar_end = true;
            } else if (k == PRINT) {
                voice_sstaff[v] = int16_t(xsstaff(p));
                take_staff(voice_sstaff[v], &m.staves);
                // A staff change ends a run of merged rests, so this measure is left for the next
                // record. On the first pass there is no run to end.
                if (pass >= 2)
                    m.complete = true;
            } else if (k == ENDSYST && xendpiece(p)) {
                m.exhausted = true;
            }
        }
        if (bar_end || m.exhausted || !after) {
            m.next = m.exhausted ? NIL : after;
            m.exhausted = !m.next;
            return m;
        }
        n = after;
    }
    m.exhausted = true;
    return m;
}

} // namespace

void hold_measure_params(Node note)
{
    rest_bar_width = xval_int(PARAM_MIN_WIDTH_BAR_CONTAINING, note, nullptr);
    grace_min_width = xval_int(PARAM_MIN_SPACE_BETWEEN_GRACE_NOTE_NEXT_CHORD, note, nullptr);
    note_min_width = xval_int(PARAM_MIN_SPACE_BETWEEN_NORMAL_NOTE_NEXT, note, nullptr);
}

// Returns 0 if nodes_at_time reports anything missing, but the positions are filled in either way.
// Voices that are inactive or have no note left get NIL and are skipped by the passes.
int16_t start_measure_scan(int16_t system, int32_t start_time)
{
    nodes_at_system(system, 0);
    int16_t missing = nodes_at_time(start_time, 0, 0);
    for (int v = 0; v < MAX_VOICES; ++v) {
        measure_positions[v] = NIL;
        voice_sstaff[v] = -1;
        if (v >= voice_count || voice_inactive(v))
            continue;
        Node n = time_nodes[v];
        // A voice at its system's end has its notes after it.
        while (n && kind(n) != NOTE && !(kind(n) == ENDSYST && xendpiece(n)))
            n = next(n);
        if (n && kind(n) == NOTE) {
            measure_positions[v] = n;
            voice_sstaff[v] = find_sstaff(n);
        }
    }
    return missing ? 0 : 1;
}

// Returns the first note after the chord, even across a bar line or system end, so the caller must
// look for those itself. The width comes from the first note's duration alone; the flags gather
// over the chord's notes, and a plain rest without clef or annotation sets none.
Node chord_estimated_width(Node note, int16_t *width, int16_t *clef_or_anno, int16_t *has_notes,
                           int16_t *special_rest)
{
    *clef_or_anno = *has_notes = *special_rest = 0;
    int32_t w = deltax(durashn(note, 0));
    w = std::max<int32_t>(w, xgrace(note) ? grace_min_width : note_min_width);
    *width = int16_t(std::min<int32_t>(w, INT16_MAX));
    Node last = note;
    for (Node m = note; m; m = next(m)) {
        int k = kind(m);
        if (k == ENDSYST)
            break;
        if (k != NOTE)
            continue;
        last = m;
        if (check_for_clef_etc(m, 1) || check_for_anno_etc(m))
            *clef_or_anno = 1;
        if (!xrest(m))
            *has_notes = 1;
        else if (xseparate(m))
            *special_rest = 1;
        if (xendvcd(m))
            break;
    }
    for (Node m = next(last); m; m = next(m))
        if (kind(m) == NOTE)
            return m;
    return NIL;
}

// Each pass measures one bar in every remaining voice. Three bars of plain rests before a bar with
// music give one record with bars = 3, found on pass 4, and the music bar opens the next record.
int16_t get_meas_info(MeasureRecord *record)
{
    record->width = record->bars = record->staves = 0;
    record->aligned = 1;
    int32_t width = 0;
    Node pass_start[MAX_VOICES];
    int16_t sstaff_at_pass[MAX_VOICES];
    for (int p = 1;; ++p) {
        bool any = false, complete = false, more = false;
        for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
            // Saved before the voice is measured, and for ended voices too, so that a pass can be
            // undone completely.
            pass_start[v] = measure_positions[v];
            sstaff_at_pass[v] = voice_sstaff[v];
            Node pos = measure_positions[v];
            if (!pos)
                continue;
            any = true;
            if (!at_bar_start(pos))
                record->aligned = 0;
            // The first voice with a note describes the record, but only if node is empty on
            // entry; otherwise the old node, bar and start flags stay.
            if (p == 1 && !record->node) {
                record->node = pos;
                record->bar = bar_number_at(pos);
                Node e = system_start_of(pos);
                record->was_sys_start = e ? 1 : 0;
                record->was_page_start = e && (xendpage(e) || xstartpiece(e)) ? 1 : 0;
                record->new_sys_start = record->new_page_start = 0;
            }
            VoiceMeasure m = measure_voice(v, pos, p);
            record->staves = std::max(record->staves, m.staves);
            if (p == 1)
                width = std::max(width, m.width);
            complete = complete || m.complete;
            measure_positions[v] = m.next;
            more = more || m.next;
        }
        if (!any) {
            // Every voice ended before this pass.
            if (p == 1)
                return 0;
            record->bars = int16_t(p - 1);
            record->width = rest_bar_width;
            return 1;
        }
        if (complete && p == 1) {
            record->bars = 1;
            // The widest voice decides, but never below a rest bar: with a minimum of 350, voices
            // of 420 and 510 give 510, and voices of 200 and 240 give 350.
            record->width = int16_t(std::clamp<int32_t>(width, rest_bar_width, INT16_MAX));
            return 1;
        }
        if (complete) {
            // The measure with music starts the next record.
            for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
                measure_positions[v] = pass_start[v];
                voice_sstaff[v] = sstaff_at_pass[v];
            }
            record->bars = int16_t(p - 1);
            record->width = rest_bar_width;
            return 1;
        }
        // No voice goes on and this pass held only rests, so it belongs to the run: p bars, not p
        // - 1.
        if (!more) {
            record->bars = int16_t(p);
            record->width = rest_bar_width;
            return 1;
        }
        if (p >= INT16_MAX - 1) {
            report_error(4, "Confusion in get_meas_info!");
            record->bars = int16_t(p);
            record->width = rest_bar_width;
            return 1;
        }
    }
}

// Returns 1 if the staff count changes at the record holding the first note after the system end.
// The records must be in rising bar order, as the search stops at the first later bar. With
// records at bars 1, 5 and 9, a note in bar 6 compares the second record with the first.
int16_t keep_system_break(const MeasureRecord *records, int count, Node start, Node endsyst)
{
    (void)start;
    if (!endsyst || xendpiece(endsyst))
        return 0;
    Node note = NIL;
    for (Node p = next(endsyst); p; p = next(p))
        if (kind(p) == NOTE) {
            note = p;
            break;
        }
    if (!note)
        return 0;
    int32_t bar = bar_number_at(note);
    int found = -1;
    for (int i = 0; i < count; ++i) {
        if (records[i].bar > bar)
            break;
        found = i;
    }
    if (found <= 0)
        return 0;
    return records[found].staves != records[found - 1].staves ? 1 : 0;
}

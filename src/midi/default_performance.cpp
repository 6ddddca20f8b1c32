// Default performance data of a range of notes: the time each chord holds
// before the next, the played length by articulation, the playback pitch
// from the spelling and the volume of the dynamic in force.
#include <algorithm>

#include "documents/header.h"
#include "editing/spelling.h"
#include "midi/midi_services.h"
#include "midi/performance.h"
#include "model/accidentals_in_force.h"
#include "model/chords.h"
#include "model/durations.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"

namespace {

int32_t percent_of(int32_t notated, int offset) { return int32_t(int64_t(notated) * perform_word(offset) / 100); }

// The tie and slur bits of the TSMOD in the note's run: a tie or slur that
// does not reach the next note leaves the note's articulation to the
// other rules.
void tsmod_flags(Node note, bool *tie_open, bool *slur_open)
{
    *tie_open = *slur_open = false;
    for (Node n = back(note); n && !is_note(n) && kind(n) != ENDSYST; n = back(n))
        if (kind(n) == TSMOD) {
            *tie_open = xhangRtie(n) || xleftonlytie(n);
            *slur_open = xhangRslur(n) || xleftonlyslur(n);
            return;
        }
}

// Widens [*first, *last] to whole chords and over the grace notes that
// belong with it; the present times of notes added join the total when one
// is kept. Notes outside the caller's range are recorded for undo.
void widen_range(Node *first, Node *last, int32_t *total, bool keep_total)
{
    auto add_before = [&](Node n) {
        modifyvc_with_undo(n);
        if (keep_total)
            *total += xttn(n);
        *first = n;
    };
    auto add_after = [&](Node n) {
        modifyvc_with_undo(n);
        if (keep_total)
            *total += xttn(n);
        *last = n;
    };
    const bool on_beat = perform_word(PERF_GRACE_ON_BEAT) > 0;
    for (bool grown = true; grown;) {
        grown = false;
        for (Node n = note_before(*first); n && !xendvcd(n); n = note_before(n))
            add_before(n), grown = true;
        for (Node n = *last; n && !xendvcd(n);) {
            n = note_after(n);
            if (n)
                add_after(n), grown = true;
        }
        Node before = note_before(*first), after = note_after(*last);
        if (on_beat && is_grace(before))
            add_before(before), grown = true;
        else if (on_beat && is_grace(*last) && after)
            add_after(after), grown = true;
        else if (!on_beat && is_grace(after))
            add_after(after), grown = true;
        else if (!on_beat && is_grace(*first) && before)
            add_before(before), grown = true;
    }
}

} // namespace

int32_t set_playback_duration(Node note, int32_t notated)
{
    if (perform_word(PERF_NO_LENGTH_EFFECT))
        return notated;
    if (xstacc(note))
        return percent_of(notated, PERF_STACCATO_LENGTH);
    bool tie_open, slur_open;
    tsmod_flags(note, &tie_open, &slur_open);
    if (xtie(note) && !tie_open)
        return notated;
    if (xmarc(note))
        return percent_of(notated, PERF_MARCATO_LENGTH);
    if (xslur(note) && !slur_open)
        return percent_of(notated, PERF_SLUR_LENGTH);
    return percent_of(notated, PERF_NORMAL_LENGTH);
}

void set_default_ttn(Node first, Node last, int32_t total)
{
    int32_t time = 0, shortest = 0;
    int64_t num = 0, den = 1, sum = 0;
    bool graces = false;
    Node start = is_note(first) ? first : note_after(first), stop = NIL;
    for (Node n = start;; n = note_after(n)) {
        if (!n) {
            report_error(4, "bad call on set_default_ttn");
            return;
        }
        Node end = advance_chord_time(n, &time, &num, &den, &shortest);
        bool reached_last = false;
        for (Node m = n;; m = next(m)) {
            reached_last = reached_last || m == last;
            if (is_note(m)) {
                set_xttn(m, m == end ? shortest : 0);
                graces = graces || xgrace(m);
            }
            if (m == end)
                break;
        }
        sum += shortest;
        n = stop = end;
        if (reached_last)
            break;
    }
    // Rescaled with a running sum, so that rounding never drifts and the
    // last chord takes what is left. A range of grace notes alone has no
    // notated time to rescale.
    if (total > 0 && sum != 0 && sum != total) {
        int64_t running = 0, given = 0;
        for (Node n = start; n; n = next(n)) {
            if (is_note(n) && xendvcd(n) && xttn(n)) {
                running += xttn(n);
                const int64_t value = running * total / sum - given;
                set_xttn(n, int32_t(value));
                given += value;
            }
            if (n == stop)
                break;
        }
    }
    if (graces)
        change_grace_times(first, last, 1);
}

Node set_default_performance(Node first, Node last, int16_t set_pitch, int16_t set_volume, int16_t mode,
                             int32_t span)
{
    if (!is_note(first) || !is_note(last)) {
        report_error(4, "calling set_default_performance with non-notes");
        return NIL;
    }
    if (mode < PERF_REDISTRIBUTE || mode > PERF_PITCH_VOLUME) {
        report_error(4, "bad call on set_default_performance");
        return NIL;
    }
    int32_t total = 0;
    if (mode == PERF_REDISTRIBUTE) {
        Node n = first;
        for (; n; n = next(n)) {
            if (is_note(n))
                total += xttn(n);
            if (n == last)
                break;
        }
        if (!n) {
            report_error(4, "bad endptr in set_default_performance");
            return NIL;
        }
    } else if (mode != PERF_NOTATED) {
        total = span;
    }
    widen_range(&first, &last, &total, total > 0);
    if (!xendvcd(last)) {
        report_error(4, "logic error in set_default_performance: xendvcd FALSE");
        return NIL;
    }
    if (mode != PERF_PITCH_VOLUME)
        set_default_ttn(first, last, total);
    int16_t t = keysig_toplay(first);
    const bool fixed_volume = dynamics_do_not_affect_volume();
    int16_t volume = fixed_volume ? dynamic_volume_levels(DEFAULT_DYNAMIC_LEVEL) : -1;
    Node chord_end = NIL;
    for (Node n = first; n; n = next(n)) {
        const int k = kind(n);
        if (k == KEYSIG && n != first)
            t = int16_t(xtoplay(n));
        // A dynamic passed since the last note changes the volume in force.
        if (k == TPARAM && !fixed_volume)
            volume = -1;
        if (k == NOTE) {
            if (set_pitch) {
                set_xpitch(n, xrest(n) ? 0 : node_playback_pitch(n, t));
                set_xmodpitch(n, 0);
            }
            if (mode != PERF_PITCH_VOLUME) {
                if (!chord_end)
                    chord_end = voice_chord_end(n);
                set_xlength(n, set_playback_duration(n, xttn(chord_end)));
            }
            if (set_volume) {
                if (volume < 0)
                    volume = std::clamp<int16_t>(dynamic_volume_before(n), 0, 200);
                set_xvolume(n, uint32_t(volume));
                set_xmodvol(n, 0);
            }
            if (xendvcd(n))
                chord_end = NIL;
        }
        if (n == last)
            break;
    }
    return last;
}

// The time grace notes take: a grace group plays a set share of a
// sixteenth, taken from the main note it leans on (the chord before it, or
// after it when grace notes fall on the beat), and hands it back when the
// group goes.
#include <algorithm>

#include "documents/header.h"
#include "midi/midi_services.h"
#include "midi/performance.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"

namespace {

constexpr int32_t SIXTEENTH = 4096;

// The chord end after the grace group that starts at grace.
Node main_note_after(Node grace)
{
    Node n = grace;
    while (is_grace(n))
        n = note_after(n);
    return n ? voice_chord_end(n) : NIL;
}

void set_chord_lengths(Node end)
{
    for (Node n = voice_chord_first(end); n; n = next(n)) {
        if (is_note(n)) {
            modifyvc_with_undo(n);
            set_xlength(n, set_playback_duration(n, xttn(end)));
        }
        if (n == end)
            break;
    }
}

} // namespace

Node next_main_note(Node grace)
{
    if (perform_word(PERF_GRACE_ON_BEAT) > 0)
        return main_note_after(grace);
    Node n = note_before(grace);
    while (is_grace(n))
        n = note_before(n);
    // At the start of the piece the grace notes lean on what follows.
    return n ? n : main_note_after(grace);
}

void change_grace_time(Node grace, int16_t apply)
{
    if (!is_grace(grace)) {
        report_error(4, "bad call on change_grace_time");
        return;
    }
    int32_t chords = 0;
    int64_t old_total = 0;
    for (Node n = grace; is_grace(n); n = note_after(n)) {
        chords += xendvcd(n) ? 1 : 0;
        old_total += xttn(n);
    }
    Node main = next_main_note(grace);
    int64_t new_total = 0, given = 0;
    if (!main) {
        new_total = apply ? old_total : 0; // nothing to take time from or give it to
    } else if (apply) {
        new_total = int64_t(perform_word(PERF_GRACE_LENGTH)) * SIXTEENTH / 100;
        // The main note keeps at least half of the time it had before any
        // grace note took from it.
        new_total = std::clamp<int64_t>(new_total, 0, (int64_t(xttn(main)) + old_total) / 2);
        given = new_total - old_total;
    } else {
        given = -old_total;
    }
    const int64_t share = chords ? new_total / chords : 0;
    int32_t seen = 0;
    for (Node n = grace; is_grace(n); n = note_after(n)) {
        int64_t ttn = 0;
        if (xendvcd(n))
            ttn = ++seen == chords ? new_total - share * (chords - 1) : share;
        if (xttn(n) != ttn) {
            modifyvc_with_undo(n);
            set_xttn(n, int32_t(ttn));
        }
    }
    if (main && given) {
        modifyvc_with_undo(main);
        set_xttn(main, int32_t(xttn(main) - given));
        set_chord_lengths(main);
    }
}

void change_grace_times(Node first, Node last, int16_t apply)
{
    if (!is_note(first) || !is_note(last))
        return;
    while (is_grace(note_before(first)))
        first = note_before(first);
    while (is_grace(note_after(last)))
        last = note_after(last);
    for (Node n = first; n; n = note_after(n)) {
        if (is_grace(n) && (n == first || !is_grace(note_before(n))))
            change_grace_time(n, apply);
        if (n == last)
            break;
    }
}

// Time positions of nodes within their bar, system or voice.
#include "model/chords.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/navigation.h"
#include "model/report_error.h"
#include "model/searches.h"

namespace {

// Whether a node is where time is counted from.
bool is_time_origin(Node p, int stop)
{
    int k = kind(p);
    // A system's end also stops a count within the bar. With stop 0 only the ENDSYST that starts
    // the piece does.
    if (k == ENDSYST)
        return stop != 0 || xstartpiece(p);
    return k == BAR && stop == BAR;
}

} // namespace

int32_t find_time(Node node, int stop)
{
    if (!node) {
        report_error(4, "find_time(NIL)");
        return 0;
    }
    int32_t time = 0, shortest = 0;
    int64_t num = 0, den = 1;
    // Starts before node, so node's own duration is not counted. Notes of its own chord that
    // precede it are not chord ends and add nothing, so every note of a chord gets the chord's
    // start time.
    for (Node p = back(node); p && !is_time_origin(p, stop);) {
        if (kind(p) == NOTE && xendvcd(p)) {
            // The end of the chord before: add it whole and go on before it.
            Node first = voice_chord_first(p);
            advance_chord_time(first, &time, &num, &den, &shortest);
            // Going on from before the first note keeps the chord from being counted twice.
            p = back(first);
        } else {
            p = back(p);
        }
    }
    return time;
}

int32_t find_time_in_bar(Node node) { return find_time(node, BAR); }
int32_t find_time_in_system(Node node) { return find_time(node, ENDSYST); }
int32_t find_time_in_piece(Node node) { return find_time(node, 0); }

int32_t find_meas_time_left(Node note)
{
    if (!note) {
        report_error(4, "find_meas_time_left(NIL)");
        return 0;
    }
    if (!is_note(note)) {
        report_error(4, "find_meas_time_left(non-note)");
        return 0;
    }
    // The chord of note itself is included: with durations 480, 240 and 240 from it to the bar's
    // end the sum is 960.
    int32_t sum = 0;
    for (Node chord = note; chord;) {
        Node first, last;
        sum += voice_chord(chord, &first, &last);
        // Cleared first, so that the outer loop ends when no further note comes before the bar or
        // system ends.
        chord = NIL;
        for (Node p = last ? next(last) : NIL; p; p = next(p)) {
            int k = kind(p);
            if (k == ENDSYST || k == BAR)
                break;
            if (k == NOTE) {
                chord = p;
                break;
            }
        }
    }
    return sum;
}

void note_time_walk_start(NoteTimeWalk *walk, Node from, int stop)
{
    *walk = NoteTimeWalk{};
    walk->cursor = from;
    walk->stop = stop;
    walk->den = 1;
}

Node note_time_walk_next(NoteTimeWalk *walk)
{
    for (Node p = walk->cursor; p; p = next(p)) {
        if (kind(p) != NOTE) {
            // An origin lying between the notes of one chord is passed over; otherwise the chord's
            // end time would be lost.
            if (!walk->chord_end && is_time_origin(p, walk->stop))
                walk->next_time = 0;
            continue;
        }
        if (!walk->chord_end) {
            // A new chord: it starts where the one before ended.
            int32_t shortest;
            // The start is taken before next_time moves on: after chords of 480 and 240 the third
            // starts at 720.
            walk->time = walk->next_time;
            walk->chord_end = advance_chord_time(p, &walk->next_time, &walk->num, &walk->den, &shortest);
        }
        // Once the chord's last note is reached, the next note opens a new chord. Until then its
        // notes share one time.
        if (p == walk->chord_end)
            walk->chord_end = NIL;
        walk->cursor = next(p);
        return p;
    }
    walk->cursor = NIL;
    return NIL;
}

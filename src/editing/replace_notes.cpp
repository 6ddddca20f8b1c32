// Entering a note or chord at the insertion point. A new note takes the
// time of as many chords as it needs; what it leaves of the last one
// becomes rests, in the rhythms in use there.
#include <cstdlib>

#include "editing/editing_services.h"
#include "editing/make_rest.h"
#include "editing/note_updates.h"
#include "model/chords.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"

namespace {

// Enters a prepared list of nodes at the insertion point, either added to the chord there or in
// place of a run of chords. replace_notes measures the new note, gathers chords until their time
// covers it, has make_rest append rests for any excess, and swaps the runs in one update. The list
// belongs to this code from the call on: it is handed to do_Orlan_update or destroyed, so a caller
// must not touch it after a 0 result.
constexpr int32_t THIRTY_SECOND = 2048;

int16_t refuse(Node first, int16_t report, const char *message)
{
    destroy_Orlan_list(first);
    if (report)
        report_error(2, "%s", message);
    return 0;
}

void add_rhythm_of(Node note, RestRhythm *rhythms, int16_t *n)
{
    add_tuplet_spec(int16_t(xlgval(note)), int16_t(xtupl(note)), int16_t(xintimeof(note)), rhythms, n);
}

bool same_tuplet(Node a, Node b) { return xtupl(a) == xtupl(b) && xintimeof(a) == xintimeof(b); }

// Why the span cannot grow past its last note, or null when another chord
// follows.
const char *span_end(Node last, Node *next_chord)
{
    // A PRINT that keeps the staff of the one before it does not end the span, hence this lookup.
    // With none before, the first PRINT met ends it.
    Node print_before = findprev_until(PRINT, last, 0, 0);
    for (Node m = next(last); m; m = next(m)) {
        if (is_note(m)) {
            *next_chord = m;
            return nullptr;
        }
        int k = kind(m);
        if (k == BAR)
            return "Not enough time in measure to insert note.";
        if (k == ENDSYST)
            return "Not enough time on system to insert this note.";
        if (k == PRINT && (!print_before || xsstaff(m) != xsstaff(print_before)))
            return "Not enough time to insert this note before a new specification made with the Parts and "
                   "Voices... menu option.";
    }
    return "Not enough time on system to insert this note.";
}

int16_t add_to_chord(Node first, Node last, Node n, int32_t d, int16_t perf, int16_t to_end, int16_t report)
{
    Node cfirst, clast;
    int32_t e = voice_chord(insertion_point, &cfirst, &clast);
    if (xgrace(n) != xgrace(insertion_point))
        return refuse(first, report,
                      "You cannot mix grace notes and normal notes in one chord.  If you want to insert grace "
                      "notes before a chord, do not use the ADD box.");
    // A new note at least as long as the chord's time needs no rest. An eighth (8192) added to a
    // quarter chord (16384) leaves 8192 to fill, starting 8192 after the chord.
    if (e <= d + TIME_TOLERANCE) {
        do_Orlan_update(ADD_TO_CHORD, first, last, clast, NIL, perf);
        advance_insertion_point(last, to_end);
        return 1;
    }
    RestRhythm rhythms[MAX_REST_RHYTHMS];
    int16_t count = 0;
    add_rhythm_of(n, rhythms, &count);
    add_rhythm_of(cfirst, rhythms, &count);
    Node tail = last;
    // Rests are linked after tail, which moves to the last of them, so destroying from first on
    // failure also frees rests already made.
    if (!make_rest(e - d, find_time_in_bar(insertion_point) + d, &tail, rhythms, count)) {
        destroy_Orlan_list(first);
        return 0;
    }
    do_Orlan_update(ADD_TO_CHORD, first, tail, clast, NIL, perf);
    advance_insertion_point(voice_chord_end(clast), to_end);
    return 1;
}

} // namespace

int16_t replace_notes(Node first, Node last, int16_t add, int16_t perf, int16_t to_end, int16_t report)
{
    if (!insertion_point) {
        destroy_Orlan_list(first);
        return 0;
    }
    Node n = unary_node(UNARY_SKIP, first);
    if (!n || kind(n) != NOTE) {
        report_error(4, "No note in the list given to replace_notes");
        destroy_Orlan_list(first);
        return 0;
    }
    const int32_t d = durashn(n, 1);
    // A note without time (a damaged tuplet) would replace chords up to
    // the bar by rests.
    if (!xgrace(n) && d <= TIME_TOLERANCE)
        return refuse(first, 2, "This note has no duration, so it cannot be entered.");
    if (add)
        return add_to_chord(first, last, n, d, perf, to_end, report);

    Node cfirst, clast;
    int32_t e = voice_chord(insertion_point, &cfirst, &clast);
    // Grace notes skip the time count: before a normal chord they go in without removing anything,
    // while a grace chord is replaced whole.
    if (xgrace(n)) {
        if (!xgrace(insertion_point))
            do_Orlan_update(INSERT_AFTER, first, last, back(cfirst), NIL, perf);
        else
            do_Orlan_update(REPLACE_RUN, first, last, cfirst, clast, perf);
        advance_insertion_point(last, to_end);
        return 1;
    }

    const int32_t t = find_time_in_bar(insertion_point);
    int32_t s = 0;
    Node chord_first = cfirst, span_last = clast;
    for (;;) {
        s += e;
        if (std::abs(s - d) <= TIME_TOLERANCE)
            break;
        // An overlong span is accepted at once if its leftover is easy to write: a quarter (16384)
        // at time 0 over a dotted quarter (24576) ends on the 12th thirty-second and leaves 8192,
        // twice d / 4. Sharing the tuplet of the latest chord's first or last note also suffices.
        // Otherwise another chord is taken.
        if (s > d + TIME_TOLERANCE &&
            ((count_if_multiple(t + s, THIRTY_SECOND) && count_if_multiple(s - d, d / 4)) ||
             same_tuplet(n, chord_first) || same_tuplet(n, span_last)))
            break;
        Node next_chord = NIL;
        if (const char *why = span_end(span_last, &next_chord)) {
            // Nothing more can be taken: a span that already covers the note is used whatever it
            // leaves over, and a shorter one is refused.
            if (s >= d - TIME_TOLERANCE)
                break;
            return refuse(first, report, why);
        }
        e = voice_chord(next_chord, &chord_first, &span_last);
    }

    Node tail = last;
    if (s - d > TIME_TOLERANCE) {
        RestRhythm rhythms[MAX_REST_RHYTHMS];
        int16_t count = 0;
        add_rhythm_of(n, rhythms, &count);
        for (Node m = cfirst;; m = next(m)) {
            if (is_note(m))
                add_rhythm_of(m, rhythms, &count);
            if (m == span_last)
                break;
        }
        // The untupleted rhythm is offered too, so straight rests can be tried where the span
        // holds nothing but tuplets.
        add_tuplet_spec(1, 1, 1, rhythms, &count);
        if (!make_rest(s - d, t + d, &tail, rhythms, count)) {
            destroy_Orlan_list(first);
            return 0;
        }
    }
    do_Orlan_update(REPLACE_RUN, first, tail, cfirst, span_last, perf);
    advance_insertion_point(last, to_end);
    return 1;
}

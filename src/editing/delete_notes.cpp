// Deleting notes: a deleted note leaves rests of its time behind, or takes
// its time with it; one note out of a chord that alone carries the chord's
// time leaves a rest in the chord.
#include <cstdlib>

#include "editing/editing_services.h"
#include "editing/note_updates.h"
#include "editing/selection.h"
#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"
#include "shell/shell_services.h"

namespace {

bool measure_left_empty = false;

bool ends_measure(Node n)
{
    int k = kind(n);
    return k == BAR || k == ENDSYST;
}

// Selection callback: the measure of the node keeps no sounding note that
// stays when the selection goes.
int16_t check_measure_left_empty(Node node)
{
    Node start = node;
    while (back(start) && !ends_measure(back(start)))
        start = back(start);
    for (Node n = start; n && (n == start || !ends_measure(n)); n = next(n))
        if (kind(n) == NOTE && !xgrace(n) && !xselected(n) && n != insertion_point)
            return 0;
    measure_left_empty = true;
    return 0;
}

// From a chord's first note over the selected notes after it: the last
// chord end met (the note itself counts selected), NIL when none.
Node selected_chords_end(Node note)
{
    Node end = NIL;
    for (Node m = note; m; m = next(m)) {
        int k = kind(m);
        if (k == PRINT || k == BAR || k == CLEF || k == ENDSYST)
            break;
        if (!is_note(m))
            continue;
        if (m != note && !xselected(m))
            break;
        if (xendvcd(m))
            end = m;
    }
    return end;
}

// NIFF placement marks before the note go with chords deleted whole.
void remove_niff_marks(Node note)
{
    for (Node n = back(note); n && !is_note(n) && kind(n) != ENDSYST;) {
        Node before = back(n);
        if (kind(n) == NIFFX || kind(n) == NIFFT)
            removevc_with_undo(n);
        n = before;
    }
}

int16_t delete_whole_chords(Node note, Node chord_end, int16_t taketime)
{
    int32_t s = 0;
    for (Node m = note;; m = next(m)) {
        if (is_note(m) && xendvcd(m)) {
            Node first, last;
            s += voice_chord(m, &first, &last);
        }
        if (m == chord_end)
            break;
    }
    if (taketime || std::abs(s) <= TIME_TOLERANCE)
        remove_niff_marks(note);
    return restify(note, chord_end, taketime ? 0 : s);
}

void delete_from_chord(Node note, int16_t taketime)
{
    Node first, last;
    int32_t e = voice_chord(note, &first, &last);
    int k = 0;
    for (Node m = first;; m = next(m)) {
        if (is_note(m) && std::abs(durashn(m, 1) - e) <= TIME_TOLERANCE)
            ++k;
        if (m == last)
            break;
    }
    if (std::abs(durashn(note, 1) - e) <= TIME_TOLERANCE && k == 1 && e != 0 && !taketime) {
        Node rest = newOrlan(NOTE, 0);
        set_xrest(rest, 1);
        set_xendvcd(rest, 1);
        set_xdir(rest, 3);
        set_xlgval(rest, xlgval(note));
        set_xdots(rest, xdots(note));
        set_xtupl(rest, xtupl(note));
        set_xintimeof(rest, xintimeof(note));
        do_Orlan_update(ADD_TO_CHORD, rest, rest, last, NIL, 1);
    }
    do_Orlan_update(REMOVE_RUN, NIL, NIL, note, note, 0);
}

} // namespace

int16_t delete_note(Node note, int16_t taketime)
{
    int16_t done = 1;
    Node chord_end = voice_chord_first(note) == note ? selected_chords_end(note) : NIL;
    if (chord_end)
        done = delete_whole_chords(note, chord_end, taketime);
    else
        delete_from_chord(note, taketime);
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
    return done;
}

void delete_notes(int16_t taketime)
{
    measure_left_empty = false;
    if (taketime) {
        for_each_selected(check_measure_left_empty);
        if (measure_left_empty) {
            report_error(2, "You cannot do this because it would leave an empty measure for one of the voices.  To "
                            "stop printing a part, use Don't Print in the Parts and Voices... menu option.  To "
                            "delete measures, use the Delete Measures... menu option.");
            return;
        }
    }
    if (insertion_point) {
        Node note = insertion_point;
        stop_flashing(note);
        insertion_point = NIL;
        flash_state = 1;
        delete_note(note, taketime);
        return;
    }
    if (!group_selected)
        return;
    bool failed = false;
    for (int v = 0; v < voice_count && !failed; ++v) {
        if (voice_inactive(v) || !page_start[v])
            continue;
        // A deletion may unlink the nodes around the walk: it starts again
        // from the page start, which is an ENDSYST and stays.
        for (Node n = next(page_start[v]); n && !(kind(n) == ENDSYST && xendpage(n));) {
            if (!(is_placed_note(n) && xselected(n))) {
                n = next(n);
                continue;
            }
            // Unselected first, so that a note that cannot be deleted is not
            // found again after the restart.
            set_xselected(n, 0);
            if (!delete_note(n, taketime)) {
                failed = true;
                break;
            }
            n = next(page_start[v]);
        }
    }
    end_group_select(1);
}

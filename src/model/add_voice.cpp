// A new voice made from the structure of an existing one.
#include <algorithm>
#include <climits>

#include "editing/editing_services.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/voice_edits.h"
#include "params/params_services.h"

namespace {

// Context 1 shows every part; voices are made there only.
constexpr const char *SCORE_CONTEXT_NAME = "Score";

bool copied_kind(int k)
{
    switch (k) {
    case ENDSYST: case BAR: case KEYSIG: case PARAM: case NOTE:
    case TIMESIG: case BEAMING: case VINFO: case PRINT:
        return true;
    default:
        return false;
    }
}

// A new voice's PRINT is on no staff until the user gives it one, and
// joins no bracket or brace of the voice it was copied from.
void reset_print(Node print)
{
    set_xsstaff(print, -1);
    set_xfirst_bracket(print, 2);
    set_xfirst_brace(print, 0);
    set_xlist(print, 0);
    set_xslines(print, 5);
    set_xprintdir(print, 3);
    set_xstaffsize(print, 50);
}

// A run of notes that is nothing but single rests is kept as it is.
bool single_rests(Node first, Node last)
{
    for (Node p = first;; p = next(p)) {
        if (!xrest(p) || !xendvcd(p))
            return false;
        if (p == last)
            return true;
    }
}

// The time of the run chord by chord: a chord lasts as long as its
// shortest note.
int32_t run_time(Node first, Node last)
{
    int32_t total = 0, shortest = INT32_MAX;
    for (Node p = first;; p = next(p)) {
        shortest = std::min(shortest, durashn(p, 1));
        if (xendvcd(p) || p == last) {
            total += shortest;
            shortest = INT32_MAX;
        }
        if (p == last)
            return total;
    }
}

} // namespace

Node copy_voice_structure(int16_t from, Node first, Node stop, int16_t new_voice, Node place,
                          int16_t clef_flag, const char *name, int16_t voice_on_part)
{
    forget_undo(1);
    int16_t saved_context = current_context;
    current_context = 1;

    Node tail = place, clef_in_force = NIL;
    for (Node p = first; p && p != stop; p = next(p)) {
        int k = kind(p);
        Node copy = NIL;
        if (copied_kind(k)) {
            copy = copyOrlan(p);
        } else if (k == CLEF) {
            if (!clef_flag || !clef_in_force) {
                copy = copyOrlan(p);
            } else if (!xsmallclef(p)) {
                // The new voice keeps its own clef where the source changes.
                copy = copyOrlan(clef_in_force);
                set_xsmallclef(copy, 0);
                rec(copy)[1] = uint8_t(int8_t(current_context));
            }
            if (copy)
                clef_in_force = copy;
        }
        if (!copy)
            continue;
        insertvc(copy, tail);
        tail = copy;
        if (p == page_start[from])
            page_start[new_voice] = copy;
        if (k == VINFO) {
            set_vinfo_part_name(copy, name);
            set_xvoiceOnPart(copy, voice_on_part);
        } else if (k == PRINT) {
            reset_print(copy);
        }
    }

    // The new voice takes no notes over: each run of notes becomes rests.
    Node last = tail;
    for (Node p = next(place); p; p = next(p)) {
        int k = kind(p);
        if (k == ENDSYST && xendpiece(p)) {
            last = back(p);
            break;
        }
        if (k != NOTE)
            continue;
        Node run_last = p;
        while (next(run_last) && kind(next(run_last)) == NOTE)
            run_last = next(run_last);
        Node before = back(p);
        // Where no rests fit (a damaged tuplet) the notes go without them
        // rather than sound in the new voice.
        if (!single_rests(p, run_last) && !restify(p, run_last, run_time(p, run_last)))
            restify(p, run_last, 0);
        // The rests in the run's place, kept or new, belong to the new voice
        // and show.
        run_last = before;
        for (p = next(before); p && kind(p) == NOTE; p = next(p)) {
            set_xvoice(p, uint32_t(new_voice));
            set_xseparate(p, 0);
            set_xhider(p, 0);
            run_last = p;
        }
        p = run_last;
    }
    // The rests went in with undo, which voice copying does not keep.
    forget_undo(1);

    current_context = saved_context;
    return last;
}

int16_t add_voice(int16_t from, const char *name, int16_t voice_on_part, int16_t clef_flag)
{
    if (voice_count >= MAX_VOICES) {
        report_error(2, "You cannot add any more voices; %hd is the maximum!", int16_t(MAX_VOICES));
        return 0;
    }
    if (current_context != 1) {
        report_error(2, "You must be in the '%s' notation context to create voices.", SCORE_CONTEXT_NAME);
        return 0;
    }
    if (from < 0 || from >= voice_count || !piece_start[from]) {
        report_error(4, "add_voice: there is no voice %hd to copy.", from);
        return 0;
    }
    // The note that blinks is stopped, whichever it is: a caller that
    // moved the insertion point itself leaves the blink on the note before.
    if (flashing_node)
        stop_flashing(flashing_node);
    insertion_point = NIL;
    save_cursor();
    set_cursor(WATCH_CURSOR);
    param_array[PARAM_POLYTEMPO].changed = 0;

    int16_t voice = voice_count++;
    Node head = copyOrlan(piece_start[from]);
    piece_start[voice] = page_start[voice] = head;
    copy_voice_structure(from, next(piece_start[from]), NIL, voice, head, clef_flag, name, voice_on_part);
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 2, 0);
    restore_cursor();
    return 1;
}

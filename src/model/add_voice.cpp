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

// A new voice's PRINT is on no staff until the user gives it one.
void reset_print(Node print)
{
    set_xsstaff(print, -1);
    set_xlist(print, 0);
    set_xslines(print, 5);
    set_xprintdir(print, 3);
    set_xstaffsize(print, 50);
}

// Rests adding up to ticks, longest first, inserted after place; what is
// left below the shortest rest value (tuplet remainders) is dropped.
Node insert_rests(Node place, int32_t ticks, int16_t voice)
{
    for (int lg = 1; lg <= 9; ++lg) {
        int32_t value = WHOLE_NOTE_TICKS * 2 >> lg;
        for (; ticks >= value; ticks -= value) {
            Node rest = copyOrlan(template_note);
            set_xlgval(rest, uint32_t(lg));
            set_xrest(rest, 1);
            set_xacc(rest, 0);
            set_xendvcd(rest, 1);
            set_xvoice(rest, uint32_t(voice));
            insertvc(rest, place);
            place = rest;
        }
    }
    return place;
}

// Measures the run of notes first..last chord by chord; keeps it when it
// is nothing but single rests, else puts rests of its length in its place.
// Returns the node the run ends with now.
Node restify_run(Node first, Node last, int16_t voice)
{
    int32_t total = 0, shortest = INT32_MAX;
    bool single_rests = true;
    for (Node p = first;; p = next(p)) {
        // Chord by chord: a chord lasts as long as its shortest note.
        shortest = std::min(shortest, durashn(p, 1));
        if (xendvcd(p) || p == last) {
            total += shortest;
            shortest = INT32_MAX;
        }
        if (xrest(p)) {
            set_xseparate(p, 0);
            set_xhider(p, 0);
        }
        single_rests = single_rests && xrest(p) && xendvcd(p);
        if (p == last)
            break;
    }
    if (single_rests)
        return last;
    Node end = insert_rests(back(first), total, voice);
    removevc_list(first, last);
    return end;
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
        p = restify_run(p, run_last, new_voice);
    }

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
    if (insertion_point)
        stop_flashing(insertion_point);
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

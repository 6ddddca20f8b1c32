// Time filled with rests in place of notes, or in a gap a NIFF file left,
// in the tuplets in use around it.
#include "editing/editing_services.h"
#include "editing/make_rest.h"
#include "editing/note_updates.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"

namespace {

void add_rhythms_of_notes(Node from, Node to, RestRhythm *rhythms, int16_t *n)
{
    for (Node m = from; m; m = next(m)) {
        if (is_note(m))
            add_tuplet_spec(int16_t(xlgval(m)), int16_t(xtupl(m)), int16_t(xintimeof(m)), rhythms, n);
        if (m == to)
            break;
    }
}

// Rests for dur ticks from time t, as a list outside any voice: *first and
// *last (NIL when the time is within the tolerance), or false, with nothing
// left over, when no rest fits.
bool rests_for(int32_t dur, int32_t t, const RestRhythm *rhythms, int16_t n, Node *first, Node *last)
{
    Node head = newOrlan(NOTE, 0), tail = head;
    bool made = make_rest(dur, t, &tail, rhythms, n);
    *first = next(head);
    *last = tail;
    if (*first)
        removevc(head); // which frees it
    else
        destroyOrlan(head);
    if (!made && *first)
        destroy_Orlan_list(*first);
    if (!made || !*first)
        *first = *last = NIL;
    return made;
}

} // namespace

int16_t restify(Node oldstart, Node oldend, int32_t dur)
{
    if (!oldstart || !oldend || dur < 0) {
        report_error(4, "Bad restify() parameter: oldstart %0x oldend %0x dur %0lx", oldstart.ix, oldend.ix,
                     long(dur));
        return 0;
    }
    if (dur == 0) {
        do_Orlan_update(REMOVE_RUN, NIL, NIL, oldstart, oldend, 0);
        return 1;
    }
    RestRhythm rhythms[MAX_REST_RHYTHMS];
    int16_t count = 0;
    add_rhythms_of_notes(oldstart, oldend, rhythms, &count);
    add_tuplet_spec(1, 1, 1, rhythms, &count);
    Node first, last;
    if (!rests_for(dur, find_time_in_bar(oldstart), rhythms, count, &first, &last))
        return 0;
    if (first)
        do_Orlan_update(REPLACE_RUN, first, last, oldstart, oldend, 1);
    else
        do_Orlan_update(REMOVE_RUN, NIL, NIL, oldstart, oldend, 0);
    return 1;
}

int16_t fill_time_gap(Node location, int32_t t, int32_t dur, int16_t hidden)
{
    if (!location || dur <= 0) {
        report_error(4, "Bad fill_time_gap() parameter: location %0x dur %lx", location.ix, long(dur));
        return 0;
    }
    RestRhythm rhythms[MAX_REST_RHYTHMS];
    int16_t count = 0;
    add_tuplet_spec(1, 1, 1, rhythms, &count);
    for (int v = 0; v < voice_count; ++v)
        for (Node m = time_nodes[v]; m && kind(m) != BAR && kind(m) != ENDSYST; m = next(m))
            add_rhythms_of_notes(m, m, rhythms, &count);
    Node first, last;
    if (!rests_for(dur, t, rhythms, count, &first, &last))
        return 0;
    if (!first)
        return 1;
    for (Node r = first;; r = next(r)) {
        set_xhider(r, uint32_t(hidden & 1));
        if (r == last)
            break;
    }
    // The rests stand where the file placed the gap, before its marks.
    Node place = location;
    if (Node x = findfirst(NIFFX, place, BAR))
        place = x;
    if (Node t_mark = findfirst(NIFFT, place, BAR))
        place = t_mark;
    insertvc_list_with_undo(first, last, back(place));
    return 1;
}

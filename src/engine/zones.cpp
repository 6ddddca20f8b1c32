// Finding and making the user's chord adjustments of justification.
#include "engine/zones.h"

#include "editing/editing_services.h"
#include "engine/page_units.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "model/staff_lookup.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/symbol_metrics.h"

// The node of kind farthest back in the run before the voice chord that
// ends at last. Finding the chord's first note walks back over that run
// already, so the search rides along rather than walking it again: a note
// of the chord passed on the way starts the run afresh, a bar line means
// the note after it is the first.
static Node search_voice_chord_run(int kind_sought, Node last)
{
    Node found = NIL;
    bool past_bar = false;
    for (Node p = back(last); p; p = back(p)) {
        const int k = kind(p);
        if (k == ENDSYST)
            break;
        if (k == NOTE) {
            if (past_bar || xendvcd(p))
                break;
            found = NIL;
            continue;
        }
        if (k == BAR)
            past_bar = true;
        if (k == kind_sought)
            found = p;
    }
    return found;
}

// Searches the runs in front of every voice chord of note's staff chord,
// from its last note back to its first.
static Node find_adjustment(int kind_sought, Node note, const char *name)
{
    if (!note || kind(note) != NOTE) {
        report_error(4, "Bad parameter for %s.", name);
        return NIL;
    }
    Node n = note;
    while (!xendscd(ntdata_of(n))) {
        n = chain_next(n);
        if (!n || !ntdata_of(n)) {
            report_error(4, "%s: no xendscd note found!", name);
            return NIL;
        }
    }
    for (;;) {
        if (Node found = search_voice_chord_run(kind_sought, n))
            return found;
        Node p = chain_prev(n);
        if (!p || ends_staff_chord(p))
            return NIL;
        n = p;
    }
}

Node find_zone(Node note) { return find_adjustment(ZONE, note, "find_zone"); }
Node find_cmove(Node note) { return find_adjustment(CMOVE, note, "find_cmove"); }

int16_t chord_move(Node note)
{
    Node c = find_cmove(note);
    return c ? xchordmove(c) : int16_t(0);
}

void make_zone(Node note, int16_t x)
{
    int16_t staff = find_pstaff(note, 1);
    int32_t left = system_left_x(staff), right = system_right_x(staff);
    if (right <= left) {
        // A line without width has no fraction to pin a chord at.
        report_error(4, "No width for a zone in make_zone");
        return;
    }
    Node z = newOrlan(ZONE, current_context);
    if (!z)
        return;
    set_xzone_xpermil(z, sat16(int64_t(x - left) * 1000 / (right - left)));
    set_xzone_bar(z, 0);
    set_xzone_wholec(z, find_time(note, ENDSYST));
    Node end = note;
    while (next(end) && raw_kind(end) != ENDSYST)
        end = next(end);
    set_xzone_sys_wholec(z, find_time(end, ENDSYST));
    place_in_voices(z, note, REMOVE_IN_VOICES, 0, 1, nullptr);
    place_in_voices(z, note, PLACE_IN_VOICES, 0, 0, nullptr);
    destroyOrlan(z);
}

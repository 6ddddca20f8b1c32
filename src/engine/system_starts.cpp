// Inserting and removing a system start in every voice of the current
// notation context, with undo. A system start is an ENDSYST in each voice
// at one time point; the bar line, clef and signatures in front of the
// first note move to the end of the previous system.
#include <array>
#include <cstdlib>

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "documents/header.h"
#include "engine/page_queries.h"
#include "engine/system_drawing.h"
#include "engine/systems.h"
#include "model/changed_flags.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"

// Kept apart from the quiet insertion, which only sets its refused flag, so that a caller can
// choose whether the user is told.
const char *const not_at_timing_boundary =
    "You cannot make a system start at a note which is not at a timing boundary for all voices.";

namespace {

// The search begins one node back, so an ENDSYST passed in is not its own answer, unlike in
// endsyst_at_or_after.
Node endsyst_before(Node node)
{
    for (Node p = back(node); p; p = back(p))
        if (kind(p) == ENDSYST)
            return p;
    return NIL;
}

// The node itself counts, so an ENDSYST passed in is returned at once.
Node endsyst_at_or_after(Node node)
{
    for (Node p = node; p; p = next(p))
        if (kind(p) == ENDSYST)
            return p;
    return NIL;
}

// A copy of node, with undo, after place; NIL when the pool is exhausted.
Node copy_after(Node node, Node place) { return copyvc_list_with_undo(node, node, place); }

// The clef or key in force at the end of the previous system, copied after
// the new system start.
Node copy_in_force(int k, Node endsyst, Node place)
{
    // When nothing is found, or no copy can be made, place comes back unchanged, so the caller can
    // go on inserting after it.
    Node found = findprev_until(k, endsyst, 0, 0);
    if (!found)
        return place;
    Node copy = copy_after(found, place);
    if (!copy)
        return place;
    // The copy takes the current context, whichever one the node found carried. A key also loses
    // its naturals, since it restates a key already in force and has nothing to cancel.
    rec(copy)[1] = uint8_t(current_context);
    if (k == CLEF)
        rec(copy)[11] = 0;
    else
        remove_naturals_from_key(copy);
    return copy;
}

// Clefs are compared by type alone; for every other k the nodes are read as keys, so only CLEF and
// KEYSIG may be passed. Two keys match when their type, count and each accidental in order agree.
// The loop also stops at xkeynot_count, so a larger count does not read past the stored
// accidentals.
bool same_signature(int k, Node a, Node b)
{
    if (k == CLEF)
        return xclef(a) == xclef(b);
    if (xkey(a) != xkey(b) || xkeycnt(a) != xkeycnt(b))
        return false;
    for (int i = 0; i < xkeycnt(a) && i < int(xkeynot_count); ++i)
        if (xkeynot(a, i) != xkeynot(b, i))
            return false;
    return true;
}

} // namespace

// t is the note's time within its system, and system_nodes must already hold that system's nodes.
// The result is 1 only when the insertion has been carried out; 0 covers both a change of the page
// end alone and a refusal, which refused tells apart.
int16_t insert_system_start_in_system(Node note, int32_t t, int16_t page_start, int16_t *refused)
{
    *refused = 0;
    if (std::abs(t) <= TIME_TOLERANCE) {
        // Already a system start: only the page end may change.
        for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
            Node e = system_nodes[v];
            // A node whose page flag already agrees is passed over, so no undo record is made for
            // it. Both sides are reduced to true or false first, so a page_start of 2 matches a
            // flag of 1.
            if (!e || voice_inactive(v) || xstartpiece(e) || xendpiece(e) ||
                (xendpage(e) != 0) == (page_start != 0))
                continue;
            modifyvc_with_undo(e);
            set_xendpage(e, page_start ? 1 : 0);
        }
        return 0;
    }
    // This call also fills time_nodes, which the loops below depend on; a nonzero result means the
    // time point does not suit every voice.
    if (nodes_at_time(t, 0, 0)) {
        *refused = 1;
        return 0;
    }
    // The walk below changes the voices; take every voice's node first.
    std::array<Node, MAX_VOICES> at{};
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
        at[size_t(v)] = time_nodes[v];
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        if (voice_inactive(v))
            continue;
        if (!at[size_t(v)]) {
            report_error(4, "at_sys_time logic error in splits");
            continue;
        }
        insert_endsyst_on_voice(at[size_t(v)], page_start);
    }
    (void)note;
    return 1;
}

int16_t insert_system_start_quietly(Node note, int16_t page_start, int16_t from_page_start, int16_t *refused)
{
    int32_t t = find_time_in_system(note);
    int16_t system = system_number(note, 0);
    if (from_page_start && std::abs(t) > TIME_TOLERANCE && nodes_at_system(int16_t(system + 1), 0))
        report_error(4, "end_of_page logic error in insert_system_start");
    // The check above may have loaded the next system's nodes, so those of the note's own system
    // are fetched again before insert_system_start_in_system reads them.
    nodes_at_system(system, 0);
    return insert_system_start_in_system(note, t, page_start, refused);
}

int16_t insert_system_start(Node note, int16_t page_start, int16_t from_page_start)
{
    int16_t refused = 0;
    int16_t done = insert_system_start_quietly(note, page_start, from_page_start, &refused);
    if (refused)
        report_error(2, "%s", not_at_timing_boundary);
    return done;
}

// Works on one voice in steps: walk back from the note to the previous note or system end, put the
// new ENDSYST right after that stop, move the bar line and signatures in front of it, then restate
// the clef and key behind it. The order matters, because the moves and copies are placed relative
// to the new node.
void insert_endsyst_on_voice(Node node, int16_t page_start)
{
    if (!node)
        return;
    if (kind(node) == ENDSYST) {
        if (xendpiece(node)) {
            report_error(4, "End-of-piece error in insert_endsyst_on_voice()!");
            return;
        }
        // Here the voice has no note in the system, so a second ENDSYST goes directly after this
        // one and the voice gets an empty system.
        report_error(2, "You have a voice with no notes on the system!");
        // The empty system keeps the bracket and brace of the one it follows.
        int16_t bracket = 0, brace = 0;
        get_bracket(node, &bracket, &brace);
        Node e = newOrlan(ENDSYST, current_context);
        set_xendpage(e, page_start ? 1 : 0);
        set_xbracket(e, uint32_t(bracket));
        set_xbrace(e, uint32_t(brace));
        insertvc_with_undo(e, node);
        return;
    }
    if (kind(node) != NOTE) {
        report_error(4, "Bad pointer for insert_endsyst_on_voice()!");
        return;
    }

    // Back through the nodes lying before the note.
    enum { F_BAR, F_CLEF, F_KEY, F_TIME, F_KINDS };
    // The order must follow the enum above, since one index serves kinds, extraneous and found.
    static const int kinds[F_KINDS] = {BAR, CLEF, KEYSIG, TIMESIG};
    static const char *const extraneous[F_KINDS] = {nullptr, "Removing extraneous CLEF node.",
                                                     "Removing extraneous KEYSIG node.",
                                                     "Removing extraneous TIMESIG node."};
    std::array<Node, F_KINDS> found{};
    Node stop = NIL;
    bool other_context_end = false;
    for (Node p = back(node); p;) {
        // Taken before p can be removed below, so that the walk does not depend on a removed node.
        Node before = back(p);
        int k = kind(p);
        if (k == ENDSYST || k == NTDATA || k == CDDATA2 || k == NOTE) {
            stop = p;
            break;
        }
        // Here kind does not show the node as an ENDSYST but raw_kind does. The walk stops as at a
        // system end, and the nodes after it are left where they are rather than moved.
        if (raw_kind(p) == ENDSYST) {
            stop = p;
            other_context_end = true;
            break;
        }
        for (int f = 0; f < F_KINDS; ++f) {
            if (k != kinds[f])
                continue;
            // The walk goes backward, so the node kept is the one nearest the note. An earlier
            // clef, key or time signature is removed; an earlier bar line has no message and stays
            // in the list.
            if (!found[size_t(f)]) {
                found[size_t(f)] = p;
            } else if (extraneous[f]) {
                // Recorded, so that an Undo finds every node its records name.
                report_error(4, "%s", extraneous[f]);
                removevc_with_undo(p);
            }
        }
        p = before;
    }
    if (!stop) {
        report_error(4, "Bad pointer for insert_endsyst_on_voice()!");
        return;
    }

    Node e = newOrlan(ENDSYST, current_context);
    set_xendpage(e, page_start ? 1 : 0);
    int16_t bracket = 0, brace = 0;
    get_bracket(node, &bracket, &brace);
    set_xbracket(e, uint32_t(bracket));
    set_xbrace(e, uint32_t(brace));
    // Everything between stop and the note now lies after the new system start, which is why the
    // loop below has to carry the found nodes back across it.
    insertvc_with_undo(e, stop);

    if (!other_context_end) {
        // In list order, to the end of the previous system.
        for (Node p = next(e); p && p != node;) {
            Node after = next(p);
            for (Node f : found)
                if (f == p) {
                    // back(e) is read afresh for each node, so every copy lands just before e and
                    // after the one moved earlier: bar line then clef stays bar line then clef.
                    copy_after(p, back(e));
                    removevc_with_undo(p);
                    break;
                }
            p = after;
        }
    }

    // The key is placed after the clef copy when there is one, otherwise directly after the
    // ENDSYST, so the clef comes first.
    Node place = e;
    if (option_word(current_context, OPT_CLEF_AT_SYSTEMS))
        place = copy_in_force(CLEF, e, place);
    if (option_word(current_context, OPT_KEY_AT_SYSTEMS))
        copy_in_force(KEYSIG, e, place);
    remove_system_duplicates(back(node), 1);
}

void delete_system_start(Node node, int16_t backward, int16_t from_page_start, int16_t no_staff_check)
{
    static const char *const nothing_to_combine = "delete_system_start() called with no other system to combine with.";
    if (!node) {
        report_error(4, "delete_system_start() called with NIL pointer.");
        return;
    }
    Node e = backward ? endsyst_before(node) : endsyst_at_or_after(node);
    // The start and end of the piece cannot be combined with anything, and a call with
    // from_page_start also stops at a page end.
    if (!e || xstartpiece(e) || xendpiece(e) || (from_page_start && xendpage(e))) {
        report_error(4, "%s", nothing_to_combine);
        return;
    }
    if (!no_staff_check && count_system_staves(back(e), 0) != count_system_staves(next(e), 0)) {
        report_error(2, "You must use the Parts and Voices... menu option to make the number of staves the same in "
                        "both systems before you combine systems!");
        return;
    }
    // Loads system_nodes with each voice's node for the system numbered one above e's: if
    // system_number gives 2 for e, system 3 is asked for. The nodes are then copied, so the
    // removals below work from a fixed list.
    nodes_at_system(int16_t(system_number(e, 0) + 1), 0);
    std::array<Node, MAX_VOICES> ends{};
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
        ends[size_t(v)] = voice_inactive(v) ? NIL : system_nodes[v];
    for (Node x : ends) {
        // The tests made on e are repeated for each voice, so a voice whose own node ends the
        // piece or, with from_page_start, the page keeps it.
        if (!x || xstartpiece(x) || xendpiece(x) || (from_page_start && xendpage(x)))
            continue;
        // The clean-up needs the ENDSYST as the mark between the two systems, so the node itself
        // is removed last.
        remove_redundant_signatures(x);
        remove_system_duplicates(x, 0);
        remove_page_duplicates(x, 0);
        removevc_with_undo(x);
    }
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 2, current_context);
}

// Drops a clef or key after the system start that only repeats the one in force before it. One
// that differs stays as a real change, as does one with nothing before it to compare; time
// signatures are not looked at.
void remove_redundant_signatures(Node endsyst)
{
    for (int k : {CLEF, KEYSIG}) {
        Node after = findnext(k, endsyst);
        if (!after)
            continue; // nothing to compare: spare the walk back
        Node before = findprev_until(k, endsyst, 0, 0);
        if (before && same_signature(k, after, before))
            removevc_with_undo(after);
    }
}

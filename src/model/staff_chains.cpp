/*
 * Walks and edits the chains that join the visible notes of a staff, alongside the voice lists
 * that next and back follow. The chain links, xpnext and xpback, sit in the NTDATA after a note
 * but name notes, so a step along the chain goes through ntdata_of. Beam and staff-switch queries
 * combine both orders: they pick notes along the chain and look for PRINT nodes in the voice list.
 * In the voice list, the note that ends a staff chord is followed by NTDATA, CDDATA and CDDATA2;
 * cddatptr relies on that order and removestf restores it when the end note leaves.
 */
#include "model/staff_chains.h"

#include "model/chords.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"

namespace {

// From the end of the voice chord at c, the end of the next voice chord,
// passing over system ends that are not where formatting stops; NIL when
// the voice ends first.
Node next_voice_chord_end(Node c)
{
    // The scan begins after c, so c has to be the last note of its chord; from an earlier note it
    // would find the same chord again.
    for (Node p = next(c); p; p = next(p)) {
        if (kind(p) == ENDSYST && endvc(p))
            return NIL;
        if (kind(p) == NOTE)
            return voice_chord_end(p);
    }
    return NIL;
}

} // namespace

// Finds the note that continues the beam from note: one with the same grace value and the wanted
// stem direction, first in the rest of its own chord, then further along a chain. direction
// becomes 3 for the same staff, or 1 or 2 after a staff switch. It is left unwritten when the call
// is refused or note ends its beam, so callers must test the result first.
Node beam_next(Node note, int16_t *direction)
{
    if (!note) {
        report_error(4, "beam_next(NIL)");
        return NIL;
    }
    if (!formatter_vis_noterest(note)) {
        report_error(4, "Bad call on beam_next (not formatter_vis_noterest)");
        return NIL;
    }
    if (xendbeam(ntdata_of(note)))
        return NIL;
    *direction = 3;
    uint32_t grace = xgrace(note);
    int dir = stem_dir_of(note);

    // Within the note's own staff chord.
    Node n = note;
    while (!ends_staff_chord(n)) {
        n = chain_next(n);
        if (endstf(n)) {
            report_error(4, "beam_next: endstf because missing xendscd");
            return NIL;
        }
        if (xgrace(n) == grace && stem_dir_of(n) == dir)
            return n;
    }
    Node candidate = chain_next(n);

    // A staff switch of the voice before its next chord carries the beam to
    // the other staff of the part.
    if (!grace) {
        Node c = voice_chord_end(note);
        bool voice_ended = false;
        // Grace chords and notes outside a staff chain are stepped over, so several switches can
        // be met before the next ordinary chord. A PRINT with xlhrh 1 turns direction from 3 to 2;
        // a second switch turns it back to 3, and the candidate on the note's own staff stands.
        while (c) {
            if (Node pr = findnext(PRINT, c)) {
                if (xlhrh(pr) == 0)
                    break;
                *direction = *direction == 3 ? (xlhrh(pr) == 1 ? 2 : 1) : 3;
                dir = xlhrh(pr) == 1 ? 2 : 1;
            }
            c = next_voice_chord_end(c);
            if (!c) {
                voice_ended = true;
                break;
            }
            if (formatter_vis_noterest(c) && !xgrace(c))
                break;
        }
        // The loop can also stop at a PRINT whose xlhrh is 0, with c still on a note outside the
        // staff chains, so c is tested again before its chord is used.
        if (*direction != 3 && !voice_ended && formatter_vis_noterest(c)) {
            Node last;
            staff_chord_first_last(c, &candidate, &last);
        }
    }

    for (Node m = candidate; !endstf(m); m = chain_next(m))
        if (xgrace(m) == grace && stem_dir_of(m) == dir)
            return m;
    return NIL;
}

namespace {

// Shared checks of the two staff-switch queries; false when the call is
// bad (reported).
bool lhrh_call_ok(const char *name, Node first, Node last)
{
    if (xgrace(first)) {
        report_error(4, "Calling %s with grace note (staffops)", name);
        return false;
    }
    // Without a last note there is no second stem to compare, and the query runs to the end of the
    // chain.
    if (last && stem_dir_of(first) != stem_dir_of(last)) {
        if (name[0] == 'p')
            report_error(4, "Bad stmdirs in calling precedingLHRH (staffops): first %lx, last %lx",
                         (unsigned long)node_number(first), (unsigned long)node_number(last));
        else
            report_error(4, "Bad stmdirs in calling followingLHRH (staffops)");
        return false;
    }
    return true;
}

// The PRINT switching staves in the run before a note, NIL when none.
Node switch_before(Node note)
{
    for (Node p = back(note); p; p = back(p)) {
        int k = kind(p);
        if (k == NOTE || k == ENDSYST)
            break;
        if (k == PRINT && xlhrh(p) != 0)
            return p;
    }
    return NIL;
}

// The PRINT switching staves after a note, before the voice's next
// ordinary (not grace) note.
Node switch_after(Node note)
{
    for (Node p = next(note); p; p = next(p)) {
        int k = kind(p);
        if ((k == NOTE && !xgrace(p)) || k == ENDSYST)
            break;
        if (k == PRINT && xlhrh(p) != 0)
            return p;
    }
    return NIL;
}

} // namespace

// Searches before the notes from first up to, but not including, last; with first equal to last
// the answer is 3, no switch. An xlhrh of 1 gives 1 here but 2 in followingLHRH, so the two
// results can't be compared directly.
int16_t precedingLHRH(Node first, Node last, Node *print)
{
    if (print)
        *print = NIL;
    if (!lhrh_call_ok("precedingLHRH", first, last))
        return 3;
    for (Node n = first; n && n != last; n = chain_next(n))
        if (Node p = switch_before(n)) {
            if (print)
                *print = p;
            return xlhrh(p) == 1 ? 1 : 2;
        }
    return 3;
}

int16_t followingLHRH(Node first, Node last)
{
    if (!lhrh_call_ok("followingLHRH", first, last))
        return 3;
    for (Node n = first; n && n != last; n = chain_next(n))
        if (Node p = switch_after(n))
            return xlhrh(p) == 1 ? 2 : 1;
    return 3;
}

// Any visible note of the chord will do: the walk goes to the chord's end, since only the end note
// has the CDDATA pair behind its NTDATA.
Node cddatptr(Node note)
{
    if (!formatter_vis_noterest(note)) {
        report_error(4, "bad call on cddatptr: works only for visible notes");
        return NIL;
    }
    Node n = note;
    while (!ends_staff_chord(n)) {
        n = chain_next(n);
        if (!n) {
            report_error(4, "cddatptr: no xendscd note found!");
            return NIL;
        }
    }
    Node d = next(n);
    if (!d || kind(d) != NTDATA) {
        report_error(4, "cddatptr logic error (staffops)");
        return NIL;
    }
    Node cd = next(d);
    if (cd && kind(cd) == CDDATA && next(cd) && kind(next(cd)) == CDDATA2)
        return cd;
    report_error(4, "Logic error in staffops, routine cddatptr()");
    return cd;
}

// Backs up to the first note of the chord's group with this stem direction, then goes forward and
// keeps the last note that is not a cue. For three such notes with the third a cue, the answer is
// the second and flags[0] is 1. If all are cues, note itself is returned.
Node stem_group_last(Node note, uint8_t *flags)
{
    if (flags)
        flags[0] = flags[1] = 0;
    int dir = stem_dir_of(note);
    Node n = note;
    for (Node p = chain_prev(n); p && !ends_staff_chord(p) && stem_dir_of(p) == dir; p = chain_prev(n))
        n = p;
    Node answer = note;
    for (;;) {
        if (!xcue(n))
            answer = n;
        else if (flags)
            flags[0] = 1;
        // Tested before stepping on, because the chain continues straight into the next chord,
        // whose stems may point the same way.
        if (ends_staff_chord(n))
            break;
        Node nx = chain_next(n);
        if (!nx || stem_dir_of(nx) != dir)
            break;
        n = nx;
    }
    return answer;
}

// Links note directly after place. Both need an NTDATA, and note must be out of any chain, as its
// old links are overwritten. Setting xpback is what makes formatter_vis_noterest accept the note;
// the xendscd marks are left to the caller.
void insertstf(Node note, Node place)
{
    if (!place) {
        report_error(4, "insertstf has place == NIL!!!!!");
        return;
    }
    Node nd = ntdata_of(note), pd = ntdata_of(place);
    Node after = xpnext(pd);
    set_xpnext(nd, after);
    set_xpback(nd, place);
    set_xpnext(pd, note);
    if (after)
        set_xpback(ntdata_of(after), note);
}

// Takes note out of its staff chain but leaves it and its NTDATA in the voice list. When note
// ended its chord, the previous note takes over the end mark and the CDDATA pair.
void removestf(Node note)
{
    Node nd = ntdata_of(note);
    Node prev = xpback(nd);
    Node pd = prev ? ntdata_of(prev) : NIL;
    if (xendscd(nd) && pd) {
        if (xendscd(pd)) {
            // The chord goes with its only note; moving its records would
            // give the previous chord (or the head) a second pair.
            report_error(4, "removestf in staffops: Attempt to remove only note in a chord");
        } else {
            set_xendscd(pd, 1);
            // The beam end passes on only to a note with the same xforced and stem direction;
            // otherwise the previous note belongs to another stem and keeps its own beam state.
            if (xendbeam(nd) && !xendbeam(pd) && xforced(nd) == xforced(pd) && xstmdir(nd) == xstmdir(pd)) {
                set_xendbeam(pd, 1);
                set_xtmpbeam(pd, xtmpbeam(nd));
            }
            Node cd = next(nd);
            Node cd2 = cd ? next(cd) : NIL;
            if (!cd || kind(cd) != CDDATA)
                report_error(4, "cddata logic error in removestf");
            else if (!cd2 || kind(cd2) != CDDATA2)
                report_error(4, "cddata2 logic error in removestf");
            else if (next(prev) != pd)
                report_error(4, "ntdata logic error in removestf");
            else {
                // Unlink the pair and put it behind the new chord end.
                Node after = next(cd2);
                set_next(nd, after);
                if (after)
                    set_back(after, nd);
                // With notes n1 and n2, the voice order n1 d1 n2 d2 cd cd2 becomes n1 d1 cd cd2 n2
                // d2, so cddatptr finds the pair from n1.
                insertvc_list(cd, cd2, pd);
            }
        }
    }
    Node after = xpnext(nd);
    if (pd)
        set_xpnext(pd, after);
    if (after)
        set_xpback(ntdata_of(after), prev);
    // An empty xpback marks the note as not visible, so later chain queries refuse it.
    set_xpnext(nd, NIL);
    set_xpback(nd, NIL);
}

int16_t startstf(Node node)
{
    if (!node) {
        report_error(4, "Bad call: startstf(NIL)");
        return 1;
    }
    Node d = ntdata_of(node);
    return !d || !xpback(d);
}

// Only NIL ends a chain. A node that is not a visible note is reported but answered with 0, so a
// loop testing this goes on past it.
int16_t endstf(Node node)
{
    if (!node)
        return 1;
    if (formatter_vis_noterest(node))
        return 0;
    report_error(4, "staffops warning: endstf tested for a %s (%hd) node (not a visible note))",
                 node_kind_name(node), int16_t(raw_kind(node)));
    return 0;
}

int16_t endsyst_is_voice_start(Node node)
{
    if (!node || kind(node) != ENDSYST)
        return 0;
    for (int v = 0; v < voice_count; ++v)
        if (voice_data[v].sys_start == node)
            return 1;
    return 0;
}

// An ENDSYST counts only if it is the recorded sys_end of some voice; the system ends between are
// passed over by next_voice_chord_end.
int16_t endvc(Node node)
{
    if (!node) {
        report_error(4, "staffops warning: testing endvc(NIL)");
        return 1;
    }
    if (kind(node) != ENDSYST)
        return 0;
    for (int v = 0; v < voice_count; ++v)
        if (voice_data[v].sys_end == node)
            return 1;
    return 0;
}

// Tells whether no NOTE is left from node, itself included, to the voice's end. A list that runs
// out before a recorded sys_end is reported and counts as ended.
int16_t endvcnotes(Node node)
{
    if (!node) {
        report_error(4, "staffops warning: testing endvcnotes(NIL)");
        return 1;
    }
    for (Node p = node; p; p = next(p)) {
        if (kind(p) == NOTE)
            return 0;
        if (endvc(p))
            return 1;
    }
    report_error(4, "fatal logic error in call of endvcnotes");
    return 1;
}

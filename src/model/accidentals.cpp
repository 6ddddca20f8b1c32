// Which accidentals are printed. A note keeps the accidental of its
// spelling in xacc whether or not it is printed; xaccplot says whether it
// is. After an edit only the edited notes and the next note of each one's
// staff step can change, so the recomputation looks no further.
#include "model/accidentals_in_force.h"

#include <cstdlib>

#include "model/durations.h"
#include "model/fields.h"
#include "model/navigation.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"

namespace {

// OP_CHANGED settles the notes given and what follows them, OP_RECOMPUTE only the notes
// themselves. OP_REMOVING settles only what follows, and must run while the notes are still in the
// list.
enum : int16_t { OP_CHANGED = 102, OP_REMOVING = 103, OP_RECOMPUTE = 104 };

bool same_time(int32_t a, int32_t b) { return std::abs(a - b) <= TIME_TOLERANCE; }

// Steps are compared unreduced, so the same letter in another octave is another step.
bool on_step(Node p, int16_t step) { return kind(p) == NOTE && !xrest(p) && xmod7(p) == step; }

bool starts_measure(Node note) { return same_time(find_time_in_bar(note), 0); }

bool ends_measure(Node note) { return same_time(find_meas_time_left(note), durashn(note, 1)); }

int32_t end_in_bar(Node note) { return find_time_in_bar(note) + durashn(note, 1); }

bool good_accidental(Node note)
{
    if (xacc(note) >= 1 && xacc(note) <= 5)
        return true;
    report_error(4, "Bad accidental in adjust_accidentals");
    return false;
}

Node keysig_in_force(Node node) { return findprev_until(KEYSIG, node, 0, 0); }

bool differ(Node a, Node b) { return accidentals_differ(a, spacc_list_of(a), b, spacc_list_of(b)) != 0; }

// The key signature before key_place implies note's accidental, and note
// has no special accidentals that would override it.
bool implied_by_key(Node key_place, Node note)
{
    return !spacc_list_of(note) && acc_implied_by_keysig(keysig_in_force(key_place), xmod7(note), int16_t(xacc(note)));
}

// An unchanged note returns early and so gets no undo entry; a changed one is handed to undo
// before the write.
void set_shown(Node note, bool shown)
{
    if (bool(xaccplot(note)) == shown)
        return;
    modifyvc_with_undo(note);
    set_xaccplot(note, shown);
}

// Settles n's own accidental first, then that of the next note on its step, which depends on n.
void adjust_note(int16_t op, Node n, Node first, Node last, int16_t keep_shown)
{
    const int16_t s = int16_t(xmod7(n));
    Node prev_tied, next_tied, source, following;
    if (op == OP_REMOVING) {
        // Ties inside the removed range vanish with it, so only its two ends are looked at. The
        // source is sought before first and the follower after last, so that both are notes that
        // stay.
        prev_tied = n == first ? find_prev_same_step_note(s, n) : NIL;
        next_tied = n == last ? find_next_same_step_note(s, 1, n) : NIL;
        source = prev_tied ? prev_tied : accidental_source_note(s, first);
        following = next_tied ? next_tied : next_same_step_note(s, last);
    } else {
        prev_tied = find_prev_same_step_note(s, n);
        next_tied = find_next_same_step_note(s, 1, n);
        source = prev_tied ? prev_tied : accidental_source_note(s, n);
        following = next_tied ? next_tied : next_same_step_note(s, n);
    }

    // This only ever turns an accidental on: one already printed stays, and a note tied from the
    // one before is left alone.
    if (op != OP_REMOVING && !prev_tied && !xaccplot(n)) {
        bool shown;
        if (source && differ(source, n))
            shown = true;
        else if (source && xaccplot(source))
            shown = false;
        else
            shown = !implied_by_key(n, n);
        set_shown(n, shown);
    }

    if (op == OP_RECOMPUTE || !following || !good_accidental(following))
        return;
    // With keep_shown set, an accidental already printed on the next note stays, even if it is not
    // needed.
    if (xaccplot(following) && keep_shown)
        return;
    bool shown;
    if (next_tied && op == OP_REMOVING) {
        // The tie into the next note goes with the removed notes, so that
        // note now spells its accidental like any other: after a bar line
        // nothing before it counts but the key.
        if (starts_measure(next_tied))
            shown = !implied_by_key(next_tied, next_tied);
        else
            shown = source ? differ(source, next_tied) : !implied_by_key(first, next_tied);
    } else if (next_tied) {
        // next_tied only touches n in time; it need not be tied. Hiding its accidental first lets
        // the nested call decide afresh: a real tie leaves it hidden, otherwise it is shown again
        // where needed. The calls run on through a chain of touching notes and end at the first
        // gap.
        set_shown(next_tied, false);
        adjust_accidental_plotting(OP_CHANGED, next_tied, next_tied, keep_shown);
        return;
    } else if (op == OP_CHANGED && prev_tied && starts_measure(n)) {
        // n took its accidental over the bar line by a tie and may print none, so comparing with n
        // is not enough; the next note is worked out as if edited itself.
        adjust_accidental_plotting(OP_CHANGED, following, following, keep_shown);
        return;
    } else if (op == OP_CHANGED) {
        shown = differ(n, following);
    } else if (source) {
        shown = differ(source, following);
    } else {
        shown = !implied_by_key(first, following);
    }
    set_shown(following, shown);
}

} // namespace

// last must be first or come after it, or the walk runs on to the end of the list.
void adjust_accidental_plotting(int16_t op, Node first, Node last, int16_t keep_shown)
{
    if (op != OP_CHANGED && op != OP_REMOVING && op != OP_RECOMPUTE) {
        report_error(4, "acc: unrecognized operation in adjust_accidental_plotting");
        return;
    }
    for (Node n = first; n; n = next(n)) {
        if (kind(n) == NOTE && !xrest(n) && good_accidental(n))
            adjust_note(op, n, first, last, keep_shown);
        if (n == last)
            break;
    }
}

Node spacc_list_of(Node note) { return findfirst(SPACC, note, ENDSYST); }

// Once both notes have a special list, only the lists count and xacc is ignored. Entries are
// compared in order, so the same ones in another order differ.
int16_t accidentals_differ(Node a, Node a_spacc, Node b, Node b_spacc)
{
    if (!a_spacc && !b_spacc)
        return xacc(a) != xacc(b);
    if (!a_spacc || !b_spacc)
        return 1;
    const unsigned count = xnumspacc(a_spacc);
    if (count != xnumspacc(b_spacc))
        return 1;
    for (unsigned i = 0; i < count && int(i) < xspacc_count; ++i)
        if (xspacc(a_spacc, int(i)) != xspacc(b_spacc, int(i)))
            return 1;
    return 0;
}

// Finds the note tied into this one. The nearest note on the step decides alone: without xtie, or
// with a gap in time, the result is NIL. One bar line may be crossed, and only if the note starts
// its measure; a system break inside the piece does not stop the search.
Node find_prev_same_step_note(int16_t step, Node note)
{
    const bool at_start = starts_measure(note);
    bool crossed = false;
    for (Node p = back(note); p; p = back(p)) {
        const int k = kind(p);
        if (k == BAR) {
            if (crossed || !at_start)
                return NIL;
            crossed = true;
        } else if (k == ENDSYST && xstartpiece(p)) {
            return NIL;
        } else if (on_step(p, step)) {
            if (!xtie(p))
                return NIL;
            const bool meets = crossed ? ends_measure(p) : same_time(end_in_bar(p), find_time_in_bar(note));
            return meets ? p : NIL;
        }
    }
    return NIL;
}

// Mirrors the backward search but does not look at xtie: the result is a note that begins where
// this one ends, tied or not.
Node find_next_same_step_note(int16_t step, int16_t flag, Node note)
{
    if (!flag)
        return NIL;
    const bool at_end = ends_measure(note);
    bool crossed = false;
    for (Node p = next(note); p; p = next(p)) {
        const int k = kind(p);
        if (k == BAR) {
            if (crossed || !at_end)
                return NIL;
            crossed = true;
        } else if (k == ENDSYST && xendpiece(p)) {
            return NIL;
        } else if (on_step(p, step)) {
            const bool meets = crossed ? starts_measure(p) : same_time(find_time_in_bar(p), end_in_bar(note));
            return meets ? p : NIL;
        }
    }
    return NIL;
}

// Finds the note that sets the accidental in force. The nearest printed one wins; if none is
// printed, it is the earliest of the nearest unprinted notes with equal xacc. Going back over 4,
// 4, 3, all unprinted, returns the second 4. NIL leaves the matter to the key.
Node accidental_source_note(int16_t step, Node note)
{
    Node found = NIL;
    for (Node p = back(note); p; p = back(p)) {
        const int k = kind(p);
        // An accidental does not outlast a bar line, a system or a key change.
        if (k == BAR || k == ENDSYST || k == KEYSIG)
            break;
        if (!on_step(p, step))
            continue;
        if (xaccplot(p))
            return p;
        if (found && xacc(p) != xacc(found))
            return found;
        found = p;
    }
    return found;
}

Node next_same_step_note(int16_t step, Node note)
{
    for (Node p = next(note); p; p = next(p)) {
        const int k = kind(p);
        if (k == BAR || k == ENDSYST || k == KEYSIG)
            break;
        if (on_step(p, step))
            return p;
    }
    return NIL;
}

// Without a key signature only 3 is implied. A key entry of 0 to 6 implies 2 on that step, and one
// of 7 to 13 implies 4 on the step 7 lower: entry 10 gives step 3 a 4. Steps without an entry
// imply 3.
int16_t acc_implied_by_keysig(Node keysig, int16_t step, int16_t acc)
{
    if (!keysig)
        return acc == 3;
    if (acc == 1 || acc == 5)
        return 0;
    // Floor modulo, so that the key applies in every octave, below the
    // staff's lowest step too.
    const int s = int(floor_mod(step, 7));
    const int count = xkeycnt(keysig);
    for (int i = 0; i < count && i < xkeynot_count; ++i) {
        const int e = int(xkeynot(keysig, i));
        if (s == e)
            return acc == 2;
        if (s == e - 7)
            return acc == 4;
    }
    return acc == 3;
}

int16_t keysig_toplay(Node node)
{
    Node k = keysig_in_force(node);
    return k ? int16_t(xtoplay(k)) : 0;
}

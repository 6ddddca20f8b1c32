// Sorting the notes of every staff chord (stems down before stems up, each
// side upward, rests last) and marking where beam groups end. An end is
// final, or a candidate that the beam-end pass looks at again once stem
// directions and beats are known.
#include <vector>

#include "documents/header.h"
#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "model/durations.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"

namespace {

// A null node counts as a head too, so the backward walks below stop both at the staff's start
// node and where the chain runs out.
bool is_head(Node n) { return !n || startstf(n); }

// Clears xtmpbeam as well, so an end that was only a candidate becomes final.
void end_at(Node n)
{
    Node d = ntdata_of(n);
    set_xendbeam(d, 1);
    set_xtmpbeam(d, 0);
}

// Both flags set is what tells a candidate from the final end of end_at. Callers test has_end
// first, so that an end already marked keeps its state.
void candidate_at(Node n)
{
    Node d = ntdata_of(n);
    set_xendbeam(d, 1);
    set_xtmpbeam(d, 1);
}

bool grace(Node n) { return xgrace(n) != 0; }
bool rest_continuing(Node rest, Node beamer) { return xrest(rest) && xcbeam(beamer); }
bool graces_end_beams() { return option_word(current_context, OPT_GRACE_BEAM_ENDS) != 0; }
// 3 - dir swaps the two directions only because their values add up to 3; an unset direction stays
// unset.
int opposite(int dir) { return dir == STEM_UNSET ? STEM_UNSET : 3 - dir; }

// a strictly after b: the comparison alone treats some pairs as each after
// the other, and those keep their chain order.
bool strictly_after(Node a, Node b) { return sort_chord_compare(a, b) && !sort_chord_compare(b, a); }

// Relinks the notes between prev and after in the given order.
void relink_in_order(const std::vector<Node> &notes, Node prev, Node after)
{
    // prev is written without a test, so a node must stand before the chord; after may be NIL when
    // the chord closes the chain. notes must hold at least one note.
    set_xpnext(ntdata_of(prev), notes.front());
    for (size_t i = 0; i < notes.size(); ++i) {
        Node d = ntdata_of(notes[i]);
        set_xpback(d, i == 0 ? prev : notes[i - 1]);
        set_xpnext(d, i + 1 == notes.size() ? after : notes[i + 1]);
    }
    if (after)
        set_xpback(ntdata_of(after), notes.back());
}

} // namespace

// Nonzero means that a goes after b. With equal directions the higher xmod7 goes later; failing
// that, a rest as a answers 1 whatever b is. A rest at 3 and a note at 5 thus each come after the
// other, which strictly_after turns into a tie.
int16_t sort_chord_compare(Node a, Node b)
{
    int da = stmdir(a), db = stmdir(b);
    if (da != db)
        return da == STEM_UP && db == STEM_DOWN;
    if (xmod7(a) > xmod7(b))
        return 1;
    return xrest(a) ? 1 : 0;
}

// Reorders the chord by relinking and hands back its new ends through first and last. The
// end-of-chord flag and the two chord records belong to the last note, so both have to move when
// another note becomes last.
void sort_chord(Node *first, Node *last)
{
    Node old_last = *last;
    if (!xendscd(ntdata_of(old_last)))
        report_error(4, "bad call on sort_chord");
    std::vector<Node> notes;
    for (Node n = *first; n; n = chain_next(n)) {
        notes.push_back(n);
        if (n == old_last)
            break;
    }
    // Read before relinking, which overwrites the links these come from.
    Node prev = chain_prev(*first), after = chain_next(old_last);
    set_xendscd(ntdata_of(old_last), 0);
    // Insertion sort, scanning back from each note's place.
    for (size_t i = 1; i < notes.size(); ++i) {
        // Ties do not carry over from pair to pair: with stems alike, a rest at 4 ties with a note
        // at 5 and with a rest at 6, yet the rest at 6 goes after the note. That is no strict weak
        // ordering, so std::sort could not take this comparison.
        Node x = notes[i];
        size_t j = i;
        while (j > 0 && strictly_after(notes[j - 1], x)) {
            notes[j] = notes[j - 1];
            --j;
        }
        notes[j] = x;
    }
    relink_in_order(notes, prev, after);
    *first = notes.front();
    *last = notes.back();
    Node nd = ntdata_of(*last);
    set_xendscd(nd, 1);
    if (*last == old_last)
        return;
    // The chord records follow the chord's last note.
    Node od = ntdata_of(old_last);
    Node cd = next(od);
    Node cd2 = cd ? next(cd) : NIL;
    if (!cd || kind(cd) != CDDATA || !cd2 || kind(cd2) != CDDATA2) {
        report_error(4, "sort_chord: chord records missing");
        return;
    }
    // Cut the pair out of the old last note's list and clear its outer links, so that
    // insertvc_list gets a detached run.
    Node follow = next(cd2);
    set_next(od, follow);
    if (follow)
        set_back(follow, od);
    set_next(cd2, NIL);
    set_back(cd, NIL);
    insertvc_list(cd, cd2, nd);
}

int16_t beamable_note(Node note, int16_t staff)
{
    if (xrest(note) || xnostem(note))
        return 0;
    // A staff number outside the table skips the type test instead of indexing past the array.
    if (staff >= 0 && staff < MAX_STAVES && staff_data[staff].stype == 2)
        return 0;
    return xlgval(note) >= 4;
}

// note stands before first, in another group. If first is not forced, a forced run with both
// directions interleaved may be closing here, so the nearest forced note of the other direction
// gets an end too. An unforced note stops that search.
void end_opposite_group(Node first, Node note)
{
    if (!has_end(note))
        candidate_at(note);
    if (is_forced(first))
        return;
    int d = opposite(stmdir(note));
    for (Node n = chain_prev(note); !is_head(n); n = chain_prev(n)) {
        // For a grace first, a main note stops the search; for a main first, graces in between are
        // stepped over.
        if (grace(n) != grace(first)) {
            if (grace(first))
                return;
            continue;
        }
        if (!is_forced(n))
            return;
        if (stmdir(n) == d) {
            if (!has_end(n))
                candidate_at(n);
            return;
        }
    }
}

// No chord follows in this chain, so these ends are final. A closing grace run is ended first,
// then the call repeats once for the main note before it. A forced note also ends the nearest
// forced note of the other direction.
void end_chain_beams(Node note)
{
    if (is_head(note))
        return;
    if (!has_end(note))
        end_at(note);
    if (grace(note)) {
        Node n = chain_prev(note);
        // Starting at true for an unforced note switches off the search for a second direction,
        // while the loop still runs to find the note before the graces.
        bool ended_other = !is_forced(note);
        for (; !is_head(n) && grace(n); n = chain_prev(n)) {
            if (!ended_other && stmdir(n) != stmdir(note)) {
                if (!has_end(n))
                    end_at(n);
                ended_other = true;
            }
        }
        end_chain_beams(n);
    } else if (is_forced(note)) {
        int d = opposite(stmdir(note));
        for (Node n = chain_prev(note); !is_head(n); n = chain_prev(n)) {
            if (grace(n))
                continue;
            if (!is_forced(n))
                return;
            if (stmdir(n) == d) {
                if (!has_end(n))
                    end_at(n);
                return;
            }
        }
    }
}

// Whether an earlier group ends is known only when the next chord is seen, so each call settles
// both last itself and the note before first. The run must share one direction and one grace
// state.
void setendbm(Node first, Node last, int16_t staff, int32_t time)
{
    if (grace(first) != grace(last) || stmdir(first) != stmdir(last))
        report_error(4, "Bad call to setendbm: first %lx %s dir %hd, last %lx %s dir %hd",
                     (unsigned long)node_number(first), grace(first) ? "GRACE" : "non-grace",
                     int16_t(stmdir(first)), (unsigned long)node_number(last),
                     grace(last) ? "GRACE" : "non-grace", int16_t(stmdir(last)));
    if (xebeam(last) || (grace(last) && graces_end_beams()))
        end_at(last);

    Node p = chain_prev(first);
    if (grace(last)) {
        if (!has_end(last) && !beamable_note(last, staff) && !rest_continuing(last, last))
            end_at(last);
        if (is_head(p) || !grace(p))
            return;
        // With the same state and direction p could carry on into last, so it ends only if last
        // cannot be beamed; a rest after a note with xcbeam still lets the beam pass.
        if (is_forced(p) == is_forced(first) && xtmpdir(ntdata_of(p)) == xtmpdir(ntdata_of(first))) {
            if (!has_end(p) && !beamable_note(last, staff) && !(xcbeam(p) && xrest(last)))
                end_at(p);
        } else {
            end_opposite_group(first, p);
        }
        return;
    }

    if (grace(first))
        report_error(4, "Logic error in setendbm");
    if (!is_head(p) && grace(p)) {
        if (!has_end(p))
            end_at(p);
        int d = opposite(stmdir(p));
        for (Node n = p; !is_head(n) && grace(n); n = chain_prev(n))
            if (stmdir(n) == d) {
                if (!has_end(n)) {
                    set_xendbeam(ntdata_of(n), 1);
                    // Takes over xtmpdir, so the end is final, as in end_at, when that is 0.
                    set_xtmpbeam(ntdata_of(n), xtmpdir(ntdata_of(n)));
                }
                break;
            }
    }

    // q becomes the main note this run could be beamed to. In a forced chain of up, down, up, the
    // third note passes the down stem and finds the first.
    Node q = chain_prev(first);
    while (!is_head(q) && (grace(q) || (is_forced(first) && is_forced(q) && stmdir(q) != stmdir(first))))
        q = chain_prev(q);
    if (is_head(q))
        q = NIL;

    if (!has_end(last) && !beamable_note(last, staff) && !rest_continuing(last, last))
        end_at(last);
    if (!has_end(last) && followingLHRH(first, last) != STEM_UNSET)
        candidate_at(last);

    if (!q)
        return;
    if (is_forced(q) != is_forced(first)) {
        end_opposite_group(first, q);
        return;
    }
    if (has_end(q))
        return;
    // The first test that fits decides. xcbeam(q) holds the beam across a rest, unlike tuplets or
    // a time gap, but not across the beatbound test.
    if (!beamable_note(last, staff) && !(xrest(last) && xcbeam(q)))
        end_at(q);
    else if (xtupl(q) != xtupl(first) || xintimeof(q) != xintimeof(first)) {
        if (!xcbeam(q))
            end_at(q);
    } else if (beatbound(q, 0, '-', 'T'))
        end_at(q);
    else if (int64_t(chord_time(q)) + durashn(q, 0) < int64_t(time) - TIME_TOLERANCE && !xcbeam(q))
        end_at(q);
}

// Returns 0 as soon as format_poll asks to stop, with the remaining chords untouched, and 1 when
// all chains are done.
int16_t sort_and_beam()
{
    // Set once for the whole pass, so a change met in one chain stays in force for that voice in
    // the chains walked later.
    for (int v = 0; v < MAX_VOICES; ++v)
        voice_data[v].beaming = voice_data[v].beaming_start;
    for (int16_t k = first_pstaff; k <= last_pstaff; ++k) {
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer) {
            Node chain_last = NIL;
            for (Node first = chain_first(k, layer); first;) {
                if (format_poll())
                    return 0;
                Node last = chord_last(first);
                // Taken before sorting, since the old last note may end up inside the chord.
                Node after = chain_next(last);
                for (Node n = first; n; n = n == last ? NIL : chain_next(n))
                    if (Node b = in_run(BEAMING, n))
                        voice_data[xvoice(n)].beaming = b;
                if (first != last)
                    sort_chord(&first, &last);
                int32_t t = chord_time(first);
                if (stmdir(first) == stmdir(last)) {
                    setendbm(first, last, k, t);
                } else {
                    // Sorting has put down stems before up stems, so one split point separates the
                    // two runs.
                    Node m = first;
                    while (m != last && stmdir(m) == stmdir(first))
                        m = chain_next(m);
                    setendbm(first, chain_prev(m), k, t);
                    setendbm(m, last, k, t);
                }
                chain_last = last;
                first = after;
            }
            if (chain_last)
                end_chain_beams(chain_last);
        }
    }
    return 1;
}

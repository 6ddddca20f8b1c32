// Clear > Staff Drag, Chord Drag and Accidental Drag: the adjustment nodes
// that dragging left in the voices go again, with undo.
#include "editing/layout_drags.h"

#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "model/staff_lookup.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/shell_services.h"

#include <algorithm>
#include <vector>

namespace {

void collect_in_run(int kind_sought, Node note, std::vector<Node> *found)
{
    for (Node n : adjustments_before(kind_sought, note))
        found->push_back(n);
}

// The first notes of the voice chords that make up note's staff chord.
std::vector<Node> voice_chords_of_staff_chord(Node note)
{
    // Walks the staff chain from the chord's first note to its last, adding a voice chord when its
    // first note differs from the one just added. A note without ntdata yields just its own voice
    // chord.
    std::vector<Node> firsts;
    Node first = note, last = note;
    if (ntdata_of(note))
        staff_chord_first_last(note, &first, &last);
    for (Node n = first; n; n = chain_next(n)) {
        const Node f = voice_chord_first(n);
        if (firsts.empty() || firsts.back() != f)
            firsts.push_back(f);
        if (n == last)
            break;
    }
    return firsts;
}

// The list must not name a node twice, as each entry is removed from its voice. The dirty and
// reformat flags are set only when something went, and the result tells the caller whether it did.
int16_t remove_all(const std::vector<Node> &found, int16_t context)
{
    for (Node n : found)
        removevc_with_undo(n);
    if (!found.empty())
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, context);
    return int16_t(!found.empty());
}

// Covers the runs before every voice chord in the staff chord, so the result does not depend on
// which of its notes was picked.
int16_t remove_at_chord(int kind_sought, Node note)
{
    if (!is_placed_note(note))
        return 0;
    std::vector<Node> found;
    for (Node f : voice_chords_of_staff_chord(note))
        collect_in_run(kind_sought, f, &found);
    return remove_all(found, current_context);
}

// Unlike remove_at_chord, looks only at the run directly before this very note, leaving the
// chord's other notes alone.
int16_t remove_before_note(int kind_sought, Node note)
{
    if (!is_placed_note(note))
        return 0;
    std::vector<Node> found;
    collect_in_run(kind_sought, note, &found);
    return remove_all(found, current_context);
}

} // namespace

// Walks back from the note, nearest node first, and stops at the previous NOTE or ENDSYST, so
// adjustments belonging to an earlier note or system are not picked up.
std::vector<Node> adjustments_before(int kind_sought, Node note)
{
    std::vector<Node> found;
    for (Node p = back(note); p; p = back(p)) {
        const int k = kind(p);
        if (k == NOTE || k == ENDSYST)
            break;
        if (k == kind_sought)
            found.push_back(p);
    }
    return found;
}

int16_t remove_cmoves(Node note) { return remove_at_chord(CMOVE, note); }
int16_t remove_zones(Node note) { return remove_at_chord(ZONE, note); }
int16_t remove_amoves(Node note) { return remove_before_note(AMOVE, note); }
int16_t remove_rmoves(Node note) { return remove_before_note(RMOVE, note); }

int16_t remove_smoves(Node node)
{
    std::vector<Node> found;
    if (menu_alternate_text) {
        // Shift at menu time: every staff move of the piece.
        for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
            if (!voice_inactive(v))
                for (Node n = piece_start[v]; n; n = next(n))
                    if (kind(n) == SMOVE)
                        found.push_back(n);
        // Context 0 is passed here instead of the current one, since the moves were collected from
        // whole voices.
        return remove_all(found, 0);
    }
    if (!is_placed_note(node))
        return 0;
    // The voices of the node's staff within its system: the staff's chains.
    const int16_t pstaff = find_pstaff(node, 0);
    // The chain heads are not notes to search from, so each walk starts at the node after the
    // head.
    for (Node head : staff_data[pstaff].ppnt)
        for (Node n = head ? chain_next(head) : NIL; n; n = chain_next(n))
            collect_in_run(SMOVE, voice_chord_first(n), &found);
    // Notes of one voice chord share the same first note, so a three-note chord collects its run
    // three times. Duplicates are dropped before removal.
    std::vector<Node> unique;
    for (Node n : found)
        if (std::find(unique.begin(), unique.end(), n) == unique.end())
            unique.push_back(n);
    return remove_all(unique, current_context);
}

// Looks where remove_cmoves, remove_zones and remove_rmoves would: CMOVE and ZONE across the staff
// chord, RMOVE before this note only. The searches have to stay in step with those removals.
bool has_chord_drag(Node note)
{
    if (!is_placed_note(note))
        return false;
    std::vector<Node> found;
    for (Node f : voice_chords_of_staff_chord(note))
        for (int k : {CMOVE, ZONE})
            collect_in_run(k, f, &found);
    collect_in_run(RMOVE, note, &found);
    return !found.empty();
}

// Tests the same run that remove_amoves clears, so an adjustment on another note of the chord does
// not count.
bool has_accidental_drag(Node note)
{
    if (!is_placed_note(note))
        return false;
    std::vector<Node> found;
    collect_in_run(AMOVE, note, &found);
    return !found.empty();
}

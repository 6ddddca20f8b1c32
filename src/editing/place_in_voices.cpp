// A time point's symbol placed, visited or removed in the voices of one
// staff or of every staff, at the time of a note or at the end of its
// system.
#include "editing/all_voices.h"

#include "model/chords.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"

// Without atend the job goes to insert_in_all_voices, and op only selects its arguments: a
// template to place, a callback to visit, neither to remove. With atend the function walks the
// voices itself and works at the ENDSYST of each one, clearing or visiting what findfirst finds
// there and, for PLACE_IN_VOICES, inserting a copy of tmpl. Both paths take same_staff, which is 0
// when all_staves is set.
void place_in_voices(Node tmpl, Node at, int16_t op, int16_t atend, int16_t all_staves, VoiceNodeCallback callback)
{
    if (!tmpl || !at)
        return;
    const int k = kind(tmpl);
    const int16_t same_staff = all_staves ? 0 : 1;
    if (!atend) {
        switch (op) {
        case PLACE_IN_VOICES:
            insert_in_all_voices(at, k, 1, tmpl, callback, same_staff);
            break;
        case VISIT_IN_VOICES:
            insert_in_all_voices(at, k, 0, NIL, callback, same_staff);
            break;
        case REMOVE_IN_VOICES:
            insert_in_all_voices(at, k, 1, NIL, nullptr, same_staff);
            break;
        default:
            break;
        }
        return;
    }
    // Each voice's ENDSYST that closes at's system.
    nodes_at_system(int16_t(system_number(at, 0) + 1), 0);
    const int16_t staff = find_sstaff(at);
    // The ENDSYST nodes are copied out of the shared system_nodes table first, so callbacks and
    // edits in the loop cannot change which nodes it visits.
    Node ends[MAX_VOICES] = {};
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
        ends[v] = system_nodes[v];
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node e = ends[v];
        if (!e || voice_inactive(v) || (same_staff && find_sstaff(e) != staff))
            continue;
        // Placing and removing repeat until no node of the kind is left. A visit must break after
        // the first, because nothing is removed and the same node would be found again.
        while (Node old = findfirst(k, e, ENDSYST)) {
            if (op == VISIT_IN_VOICES) {
                if (callback)
                    callback(old);
                break;
            }
            if (k == BAR)
                set_barsep(old, false);
            removevc_with_undo(old);
        }
        if (op == PLACE_IN_VOICES) {
            Node copy = copyOrlan(tmpl);
            if (!copy)
                return;
            insertvc_with_undo(copy, back(e));
            if (callback)
                callback(copy);
        }
    }
}

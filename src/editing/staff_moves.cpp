// Staff moves: the SMOVE nodes a staff drag leaves at the first chord of
// each print chain it concerns, and the immediate relocation of a page
// that is already formatted.
#include "editing/layout_drags.h"

#include "engine/chain_walk.h"
#include "engine/ge_list.h"
#include "engine/plot.h"
#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_lookup.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/prefs.h"

#include <vector>

namespace {

// The first and the one-past-last screen staff of pstaff's system.
void system_staves(int16_t pstaff, int16_t *first, int16_t *end)
{
    int16_t f = pstaff;
    while (f > 0 && !staff_data[f].scr_sysstart)
        --f;
    int16_t e = int16_t(pstaff + 1);
    while (e < pstaves && e < MAX_STAVES && !staff_data[e].scr_sysstart)
        ++e;
    *first = f;
    *end = e;
}

// The first note of the voice in the system after the one node is in,
// passing over systems where the voice has none; NIL at the end.
Node same_voice_in_later_system(Node node)
{
    bool in_next = false;
    for (Node n = next(node); n; n = next(n)) {
        const int k = raw_kind(n);
        if (k == ENDSYST) {
            if (xendpiece(n))
                return NIL;
            in_next = true;
        } else if (in_next && k == NOTE && kind(n) == NOTE) {
            return n;
        }
    }
    return NIL;
}

Node smove_at(Node chain_note) { return in_run(SMOVE, voice_chord_first(chain_note)); }

// Sets the move at a chain's first chord to total, with undo: the SMOVE
// there changes or goes (total 0), or a new one is made.
void set_smove(Node chain_note, int16_t total)
{
    Node first = voice_chord_first(chain_note);
    if (Node s = in_run(SMOVE, first)) {
        if (total == 0) {
            removevc_with_undo(s);
        } else {
            modifyvc_with_undo(s);
            set_xstaffmove(s, total);
        }
        return;
    }
    if (total == 0)
        return;
    Node s = newOrlan(SMOVE, current_context);
    if (!s)
        return;
    set_xstaffmove(s, total);
    insertvc_with_undo(s, back(first));
}

// A formatted page follows the move at once: the heads and annotation
// placements of the staff, its graphic elements and its staff record.
void relocate_staff(int16_t pstaff, int16_t amount)
{
    for (Node head : staff_data[pstaff].ppnt)
        for (Node n = head ? chain_next(head) : NIL; n; n = chain_next(n)) {
            Node d = ntdata_of(n);
            set_xhdy(d, int16_t(xhdy(d) - amount));
            set_xscrhdy(d, int16_t(xscrhdy(d) - amount));
            for (Node p = back(n); p && kind(p) != NOTE && kind(p) != ENDSYST; p = back(p))
                if (kind(p) == PDATA) {
                    set_xy1(p, int16_t(xy1(p) - amount));
                    set_xy2(p, int16_t(xy2(p) - amount));
                    set_xscry1(p, int16_t(xscry1(p) - amount));
                    set_xscry2(p, int16_t(xscry2(p) - amount));
                }
        }
    GEyrelocate(pstaff, amount);
    staff_data[pstaff].ymid = int16_t(staff_data[pstaff].ymid - amount);
    staff_data[pstaff].scr_ymid = int16_t(staff_data[pstaff].scr_ymid - amount);
}

} // namespace

Node next_drag_staff(int16_t pstaff, int16_t *staff, int16_t *layer, Node *node)
{
    const int16_t mode = prefs.staffDragType;
    if (mode != STAFF_DRAG_STAFF && mode != STAFF_DRAG_SYSTEM && mode != STAFF_DRAG_REST_OF_PIECE) {
        report_error(4, "Bad drag type in next_drag_staff!");
        return NIL;
    }
    // In the rest of the piece each chain goes on through later systems.
    if (mode == STAFF_DRAG_REST_OF_PIECE && *node)
        if (Node later = same_voice_in_later_system(*node))
            return *node = later;
    int16_t first, end;
    system_staves(pstaff, &first, &end);
    if (*layer < 0)
        *staff = mode == STAFF_DRAG_SYSTEM ? first : pstaff;
    for (;;) {
        if (++*layer >= CHAIN_LAYERS) {
            if (mode != STAFF_DRAG_SYSTEM || *staff + 1 >= end)
                return *node = NIL;
            ++*staff;
            *layer = 0;
        }
        if (Node n = chain_first(*staff, *layer))
            return *node = n;
    }
}

int16_t move_staff(int16_t pstaff, int16_t amount)
{
    Node first = chain_first(pstaff, 0);
    if (!first) {
        report_error(2, "Sorry, you cannot move an empty staff. Use the Parts and Voices... menu option to put a "
                        "voice on the staff. (Every staff should have notes or rests in its normal layer.)");
        return 0;
    }
    // A dragged annotation stands elsewhere on the screen than in the
    // page's element list until the next format: moving the elements
    // would draw it back at its old place.
    const bool formatted = !PARTIALLY_FORMATTED && !anno_moved;
    std::vector<int16_t> moved;
    int16_t staff = pstaff, layer = -1;
    Node node = NIL;
    while (next_drag_staff(pstaff, &staff, &layer, &node)) {
        // Each chain adds the amount to its own move: a staff dragged with
        // its system keeps what it was dragged by before.
        Node s = smove_at(node);
        set_smove(node, int16_t((s ? xstaffmove(s) : 0) + amount));
        if (moved.empty() || moved.back() != staff)
            moved.push_back(staff);
    }
    const bool all_contexts = prefs.staffDragType == STAFF_DRAG_REST_OF_PIECE;
    if (formatted && !all_contexts) {
        for (int16_t p : moved)
            relocate_staff(p, amount);
        set_OrlanDirty_and_PARTIALLY_FORMATTED(0, 1, current_context);
        redraw_music_window();
    } else {
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, all_contexts ? int16_t(0) : current_context);
    }
    return 1;
}

int16_t staff_move_total(Node note)
{
    if (PARTIALLY_FORMATTED || !is_placed_note(note))
        return 0;
    const int16_t pstaff = find_pstaff(note, 0);
    for (int layer = 0; layer < CHAIN_LAYERS; ++layer)
        if (Node n = chain_first(pstaff, layer))
            if (Node s = smove_at(n))
                return int16_t(xstaffmove(s));
    return 0;
}

int16_t node_staff_slot(Node note)
{
    const int16_t system = system_number(note, 1);
    Node print = findprev_until(PRINT, note, 0, 0);
    const int16_t index = print ? int16_t(xsstaff(print)) : 0;
    int16_t seen = -1;
    for (int16_t k = 0; k < pstaves && k < MAX_STAVES; ++k) {
        if (staff_data[k].scr_sysstart)
            ++seen;
        if (seen == system)
            return int16_t(k + index);
    }
    return 0;
}

// The clef, key and time signature in force where the next system starts.
// Another voice on the same staff may have changed them, so they are taken
// from the staff's chain where the system placed notes.
#include "engine/format_page.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "model/staff_lookup.h"
#include "model/view_state.h"

namespace {

// The last note of the system with a place in a staff chain, or NIL.
Node last_chained_note(const VDATA &vd)
{
    for (Node n = back(vd.sys_end); n && n != vd.sys_start; n = back(n))
        if (kind(n) == NOTE && formatter_vis_noterest(n))
            return n;
    return NIL;
}

// The last note of layer 0 of the staff the note is printed on.
Node last_on_staff(Node note)
{
    int k = find_pstaff(note, 1);
    if (k < 0 || k >= MAX_STAVES || !staff_data[k].ppnt[0])
        return note;
    Node last = staff_data[k].ppnt[0];
    for (Node n = chain_next(last); n; n = chain_next(n))
        last = n;
    return last == staff_data[k].ppnt[0] ? note : last;
}

void take(Node &slot, Node found)
{
    if (found)
        slot = found;
}

} // namespace

void find_system_start_objects()
{
    static const int kinds[3] = {CLEF, KEYSIG, TIMESIG};
    for (int v = 0; v < voice_count; ++v) {
        VDATA &vd = voice_data[v];
        if (voice_inactive(v) || voice_system_empty(v) || !vd.sys_end)
            continue;
        if (vd.beaming)
            vd.beaming_start = vd.beaming;
        Node *slots[3] = {&vd.clef, &vd.keysig, &vd.timesig};
        Node note = last_chained_note(vd);
        if (note) {
            // What stands after the staff's last note, else what the staff
            // chain holds before it: the kinds not found after it are looked
            // for together, as each walk goes back to the system start.
            Node last = last_on_staff(note);
            int back_kinds[3], back_slots[3], n_back = 0;
            for (int i = 0; i < 3; ++i) {
                if (Node found = findnext(kinds[i], last)) {
                    take(*slots[i], found);
                } else {
                    back_kinds[n_back] = kinds[i];
                    back_slots[n_back++] = i;
                }
            }
            Node found[3];
            look_in_staff_list_kinds(back_kinds, n_back, last, found);
            for (int j = 0; j < n_back; ++j)
                if (found[j] && kind(found[j]) == back_kinds[j])
                    take(*slots[back_slots[j]], found[j]);
        } else {
            for (int i = 0; i < 3; ++i)
                take(*slots[i], findprev_until(kinds[i], vd.sys_end, ENDSYST, 0));
        }
    }
}

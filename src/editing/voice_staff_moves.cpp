// Voice to Staff Above and Below: a voice moves from a chord on by giving
// the PRINT in force there, and the later PRINTs that keep that staff, a
// neighbouring staff number and list position.
#include "editing/parts_voices.h"

#include "editing/editing_services.h"
#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"

Node find_PRINT_before_note(Node note)
{
    if (!note)
        return NIL;
    if (voice_chord_first(note) != note) {
        report_error(4, "Not at start of chord in find_PRINT_before_note: %0lx", (unsigned long)node_number(note));
        return NIL;
    }
    return findfirst(PRINT, note, 0);
}

int16_t move_voice_staff(Node note, int16_t up)
{
    if (!note || kind(note) != NOTE)
        return 0;
    Node first = voice_chord_first(note);
    Node print = findprev_until(PRINT, first, 0, 0);
    if (!print)
        return 0;
    const int16_t staff = xsstaff(print);
    const int16_t list = xlist(print);
    // A voice that does not print has no neighbouring staff; none lies
    // above the top staff.
    if (staff < 0 || (up && staff == 0))
        return 0;
    if (print != find_PRINT_before_note(first)) {
        print = copyOrlan(print);
        insertvc_with_undo(print, back(first));
    }
    const int16_t step = up ? -1 : 1;
    for (Node p = print; p; p = findnext_until(PRINT, p, 0, 0)) {
        if (xsstaff(p) != staff || xlist(p) != list)
            continue;
        modifyvc_with_undo(p);
        set_xsstaff(p, int16_t(staff + step));
        // 0 means no list position was stored; the staff number stands for it.
        if (list > 0)
            set_xlist(p, int8_t(list + step));
    }
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
    return 1;
}

int16_t voice_up_staff(Node note) { return move_voice_staff(note, 1); }
int16_t voice_down_staff(Node note) { return move_voice_staff(note, 0); }

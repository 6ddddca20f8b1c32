// Symbol > Clef...: a clef in the voices at the selected notes' time or at
// the end of their systems, optionally for the rest of the piece.
#include "editing/all_voices.h"

#include "editing/selection_walk.h"
#include "editing/symbol_commands.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"
#include "shell/symbol_dialogs.h"

namespace {

bool removal(Node clef) { return int8_t(xclef(clef)) < 0; }

// Later clefs give way to the new one: those of one context up to the next
// clef for every context (all of them with the remainder choice). A full
// size clef at a system start keeps its place with the new clef.
void replace_later_clefs(Node clef)
{
    for (Node p = next(clef); p; p = next(p)) {
        if (raw_kind(p) == ENDSYST && xendpiece(p))
            break;
        if (raw_kind(p) != CLEF)
            continue;
        if (xcontext(p) == 0 && !symbol_command.following)
            break;
        Node place = back(p);
        const bool full_size = xsmallclef(p) == 0;
        const int context = xcontext(p);
        removevc_with_undo(p);
        p = place;
        if (full_size) {
            Node copy = copyOrlan(clef);
            if (!copy)
                return;
            set_xsmallclef(copy, 0);
            set_xcontext(copy, int8_t(context));
            insertvc_with_undo(copy, place);
            p = copy;
        }
    }
}

int16_t clef_for_note(Node note)
{
    Node t = symbol_command.tmpl;
    if (!is_placed_note(note) || symbol_command.answer == 'X' || !t)
        return 0;
    if (!symbol_boundary_confirmed(note, removal(t), "clef"))
        return 0;
    set_xsmallclef(t, symbol_command.here && find_time_in_system(note) <= BOUNDARY_TICKS ? 0 : 1);
    place_in_voices(t, note, removal(t) ? REMOVE_IN_VOICES : PLACE_IN_VOICES, symbol_command.here ? 0 : 1,
                    symbol_command.all_staves, replace_later_clefs);
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
    return 0;
}

} // namespace

void insert_clef()
{
    Node first = first_placed_selection();
    if (!first)
        return;
    symbol_command = SymbolCommand{};
    Node in_force = findprev_until(CLEF, first, 0, 0);
    Node t = in_force ? copyOrlan(in_force) : newOrlan(CLEF, 0);
    if (!t)
        return;
    set_xcontext(t, 0);
    symbol_command.tmpl = t;
    set_symbol_voice(first);
    int16_t before = insert_in_all_voices(first, CLEF, 0, NIL, nullptr, 1);
    int16_t at_end = find_kind_on_staff(first, CLEF);
    if (clef_dialog(t, &symbol_command.all_staves, &symbol_command.here, &symbol_command.following, before,
                    at_end)) {
        start_undo_group(0);
        for_each_selected(clef_for_note);
    }
    destroyOrlan(t);
    symbol_command.tmpl = NIL;
}

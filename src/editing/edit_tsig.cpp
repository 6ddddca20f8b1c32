// Symbol > Time Signature... and Stem > Beaming Rule... at the insertion
// point. Every time signature brings its default beaming rule.
#include "editing/all_voices.h"

#include "editing/signatures.h"
#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/symbol_dialogs.h"

namespace {

// Edits the time signature or beaming rule at the insertion point through a dialog. Each command
// works on a private copy of what is in force, so cancelling changes nothing in the music. After
// the dialog and any timing confirmation, the change is written in one undo group and the piece is
// marked for reformatting. The working copy belongs to the command and is destroyed on every way
// out once it exists.
bool at_note(const char *command)
{
    if (insertion_point && kind(insertion_point) == NOTE)
        return true;
    report_error(4, "bad call in other (%s)", command);
    return false;
}

} // namespace

void edit_tsig()
{
    if (!at_note("edit_tsig") || !insertion_point)
        return;
    Node at = insertion_point;
    // This shared record carries the dialog's all_staves and here answers; resetting it keeps an
    // earlier command's answers out.
    symbol_command = SymbolCommand{};
    Node in_force = find_object(TIMESIG, at);
    Node ts = in_force ? copyOrlan(in_force) : newOrlan(TIMESIG, 0);
    if (!ts)
        return;
    set_xcontext(ts, 0);
    set_symbol_voice(at);
    int16_t exists = insert_in_all_voices(at, TIMESIG, 0, NIL, nullptr, 1);
    if (!tsig_dialog(ts, &symbol_command.all_staves, &symbol_command.here, exists, find_kind_on_staff(at, TIMESIG))) {
        destroyOrlan(ts);
        return;
    }
    // The dialog reports removal through a negative xbpm in the edited copy.
    const bool removal = xbpm(ts) < 0;
    // Only a signature placed at the note needs its timing boundary confirmed; a removal or one at
    // the end of the system goes straight on.
    if (symbol_command.here && !removal &&
        !confirm_timing_boundary(at, symbol_command.all_staves ? 0 : 1, "time signature")) {
        destroyOrlan(ts);
        return;
    }
    start_undo_group(0);
    const int16_t op = removal ? REMOVE_IN_VOICES : PLACE_IN_VOICES, atend = symbol_command.here ? 0 : 1;
    place_in_voices(ts, at, op, atend, symbol_command.all_staves, nullptr);
    // The rule is placed or removed with the same operation, position and staves as the signature,
    // so the two stay together. For a removal both values stay 0.
    if (Node rule = newOrlan(BEAMING, 0)) {
        int32_t group = 0, sub = 0;
        if (!removal)
            get_timesig_beaming(ts, &group, &sub);
        set_xbvalue(rule, 0, group);
        set_xsbvalue(rule, sub);
        place_in_voices(rule, at, op, atend, symbol_command.all_staves, nullptr);
        destroyOrlan(rule);
    }
    destroyOrlan(ts);
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
}

void edit_beaming()
{
    if (!at_note("edit_beaming") || !insertion_point)
        return;
    Node at = insertion_point;
    symbol_command = SymbolCommand{};
    // The dialog opens on the rule that beams this note (the default rule
    // where the voice has none yet), so that OK alone keeps it.
    Node in_force = findprev_until(BEAMING, at, 0, 0);
    Node rule = copyOrlan(in_force ? in_force : default_beaming_node);
    if (!rule)
        return;
    set_xcontext(rule, 0);
    // The start of the note's voice chord anchors both the search for existing rules and the
    // insertion, whichever chord note is selected.
    Node first = voice_chord_first(at);
    int16_t exists = findfirst(BEAMING, first, ENDSYST) ? 1 : 0;
    if (!beaming_rule_dialog(rule, &symbol_command.all_staves, &symbol_command.here, exists,
                             find_kind_on_staff(at, BEAMING))) {
        destroyOrlan(rule);
        return;
    }
    if (!symbol_command.here) {
        // A refusal the user can act on, not an internal fault.
        report_error(2, "Can't have beaming at End of System!");
        destroyOrlan(rule);
        return;
    }
    // Here a negative xsbvalue is the removal mark.
    const bool removal = xsbvalue(rule) < 0;
    if (!removal && !confirm_timing_boundary(at, symbol_command.all_staves ? 0 : 1, "beaming rule")) {
        destroyOrlan(rule);
        return;
    }
    start_undo_group(0);
    if (symbol_command.all_staves) {
        place_in_voices(rule, at, removal ? REMOVE_IN_VOICES : PLACE_IN_VOICES, 0, 1, nullptr);
    } else {
        // Placing a rule clears each one the search finds, so the new rule has no rival there; a
        // removal stops after the first. The loop ends because every rule found is taken out
        // before the next search.
        while (Node old = findfirst(BEAMING, first, ENDSYST)) {
            removevc_with_undo(old);
            if (removal)
                break;
        }
        // The music receives its own copy, since the working rule is destroyed just below.
        if (!removal)
            insertvc_with_undo(copyOrlan(rule), back(first));
    }
    destroyOrlan(rule);
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
}

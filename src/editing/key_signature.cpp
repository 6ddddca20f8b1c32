// Symbol > Key Signature...: a key in the voices at the selected notes'
// time or at the end of their systems, every note after it respelled (and
// optionally transposed) up to the next key for every context.
#include "editing/key_signature.h"

#include "editing/all_voices.h"
#include "editing/selection_walk.h"
#include "editing/signatures.h"
#include "editing/symbol_commands.h"
#include "midi/midi_services.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/symbol_dialogs.h"

namespace {

// One Key Signature command.
struct KeyCommand {
    Node before = NIL;     // in force before the first note's chord
    Node old_key = NIL;    // in force at the first note (or the end of its system)
    Node new_key = NIL;    // what the dialog made of the old key
    Node at_end = NIL;     // in force at the end of the first note's system
    Node respell_to = NIL; // the key the notes are spelled for
    Node no_key = NIL;     // C major, for a removal with no key before
    KeysigDialogChoice choice;
    bool keep_shown = false;
    bool stopped = false;
};
KeyCommand command;

bool removal() { return int8_t(xkeycnt(command.new_key)) < 0; }

Node copy_or_empty(Node key)
{
    Node copy = key ? copyOrlan(key) : newOrlan(KEYSIG, 0);
    if (copy)
        set_xcontext(copy, 0);
    return copy;
}

Node end_of_system(Node node)
{
    Node n = next(node);
    while (n && raw_kind(n) != ENDSYST)
        n = next(n);
    return n;
}

// The KEYSIG in force before the run of symbols in front of note's chord.
Node key_before_chord(Node note)
{
    Node p = back(voice_chord_first(note));
    while (p && raw_kind(p) != NOTE && !(raw_kind(p) == ENDSYST && xstartpiece(p)))
        p = back(p);
    return p && raw_kind(p) == NOTE ? findprev_until(KEYSIG, next(p), 0, 0) : NIL;
}

bool first_in_voice(Node note)
{
    for (Node p = back(voice_chord_first(note)); p; p = back(p))
        if (raw_kind(p) == NOTE)
            return false;
    return true;
}

bool same_key(Node a, Node b)
{
    if (!a || !b)
        return false;
    return xkey(a) == xkey(b) && xtoplay(a) == xtoplay(b);
}

// Respells the voice from a key placed (or about to be removed) onwards.
void respell_voice(Node key)
{
    for (Node p = next(key); p; p = next(p)) {
        const int k = raw_kind(p);
        if (k == NOTE) {
            respell_for_key_change(p, command.old_key, command.respell_to, command.choice.transpose,
                                   command.keep_shown, 104);
        } else if (k == ENDSYST && xendpiece(p)) {
            break;
        } else if (k == KEYSIG && raw_context(p) != 0) {
            // A key for one context follows the new key.
            Node copy = copyOrlan(command.respell_to);
            remove_naturals_from_key(copy);
            set_xcontext(copy, int8_t(raw_context(p)));
            insertvc_with_undo(copy, back(p));
            removevc_with_undo(p);
            p = copy;
        } else if (k == KEYSIG) {
            modifyvc_with_undo(p);
            KeyChoice choice = key_choice_of(p);
            choice.naturals = command.choice.naturals;
            set_keysig_accidentals(choice, p, command.respell_to);
            break;
        }
    }
}

// With All Staves the voices sounding at note's time must share one key.
bool staves_agree(Node note)
{
    nodes_at_system(system_number(note, 0), 0);
    nodes_at_time(find_time_in_system(note), 1, 0);
    Node mine = findprev_until(KEYSIG, note, 0, 0);
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node n = time_nodes[v];
        if (!n || voice_inactive(v))
            continue;
        if (!same_key(findprev_until(KEYSIG, n, 0, 0), mine))
            return false;
    }
    return true;
}

int16_t key_for_note(Node note)
{
    if (!is_placed_note(note) || command.stopped)
        return 0;
    const bool remove = removal();
    if (!symbol_boundary_confirmed(note, remove, "key signature"))
        return 0;
    if (command.choice.all_staves && !staves_agree(note) &&
        !really_alert("You selected All Staves, but the keys on your staves do not match.  This might have unusual "
                      "results; continue anyway?",
                      0)) {
        command.stopped = true;
        return 0;
    }
    const int16_t atend = command.choice.here ? 0 : 1;
    set_key_spelling(command.respell_to);
    if (remove) {
        place_in_voices(command.new_key, note, VISIT_IN_VOICES, atend, command.choice.all_staves, respell_voice);
        place_in_voices(command.new_key, note, REMOVE_IN_VOICES, atend, command.choice.all_staves, nullptr);
    } else {
        place_in_voices(command.new_key, note, PLACE_IN_VOICES, atend, command.choice.all_staves, respell_voice);
    }
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
    return 0;
}

// The selected notes' keys must be the first one's.
Node mismatch_reference;
bool keys_mismatch = false;
int16_t compare_key(Node note)
{
    Node key = is_note(note) ? findprev_until(KEYSIG, voice_chord_first(note), 0, 0) : NIL;
    if (is_note(note) && (key || mismatch_reference) && !same_key(key, mismatch_reference))
        keys_mismatch = true;
    return 0;
}

// The questions before anything changes; false when the user stopped.
bool confirm_new_key(Node first)
{
    if (xkeycnt(command.new_key) == 0 && !first_in_voice(first) &&
        !really_alert("Do you really want to insert a key signature with no accidentals?", 0))
        return false;
    if (xkey(command.new_key) == (command.old_key ? xkey(command.old_key) : 0)) {
        const int16_t answer = yesnocan_alert(
            "Do you want to get rid of any reminder accidentals (redundant accidentals) you might have on your notes?");
        if (answer == CANCEL_ANSWER)
            return false;
        command.keep_shown = answer == NO_ANSWER;
    } else {
        command.keep_shown = command.choice.transpose != TRANSPOSE_NONE;
    }
    return true;
}

void destroy_copies()
{
    for (Node *n : {&command.before, &command.old_key, &command.new_key, &command.at_end, &command.no_key})
        if (*n)
            destroyOrlan(*n);
    command = KeyCommand{};
}

} // namespace

void insert_key_signature()
{
    Node first = first_placed_selection();
    if (!first)
        return;
    symbol_command = SymbolCommand{};
    destroy_copies();
    Node in_force = findprev_until(KEYSIG, voice_chord_first(first), 0, 0);
    Node before = key_before_chord(first);
    Node at_end = findprev_until(KEYSIG, end_of_system(first), 0, 0);
    command.before = before ? copy_or_empty(before) : NIL;
    command.old_key = in_force ? copy_or_empty(in_force) : NIL;
    command.at_end = at_end ? copy_or_empty(at_end) : NIL;
    command.new_key = copy_or_empty(in_force);
    if (!command.new_key)
        return destroy_copies();

    mismatch_reference = in_force;
    keys_mismatch = false;
    for_each_selected(compare_key);
    if (keys_mismatch && !really_alert("You selected notes with keys that do not match.  This might have unusual "
                                       "results; continue anyway?",
                                       0))
        return destroy_copies();

    set_symbol_voice(first);
    const int16_t exists_before = insert_in_all_voices(first, KEYSIG, 0, NIL, nullptr, 1);
    const int16_t exists_at_end = find_kind_on_staff(first, KEYSIG);
    if (!keysig_dialog(command.new_key, command.old_key, &command.choice, exists_before, exists_at_end))
        return destroy_copies();
    symbol_command.all_staves = command.choice.all_staves;
    symbol_command.here = command.choice.here;
    if (!command.choice.here) {
        // At the end of the system the key replaced is the one in force there.
        if (command.old_key)
            destroyOrlan(command.old_key);
        command.old_key = command.at_end ? copyOrlan(command.at_end) : NIL;
    }
    if (!confirm_new_key(first))
        return destroy_copies();
    if (removal()) {
        Node from = command.choice.here ? command.before : command.at_end;
        command.respell_to = from ? from : (command.no_key = newOrlan(KEYSIG, 0));
    } else {
        command.respell_to = command.new_key;
    }
    start_undo_group(0);
    for_each_selected(key_for_note);
    destroy_copies();
}

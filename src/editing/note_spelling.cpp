// Single notes respelled from the note palette and the Default
// Accidentals command: another spelling of the same pitch, or the special
// accidentals waiting in the piano window.
#include <algorithm>

#include "editing/editing_services.h"
#include "editing/spelling.h"
#include "model/accidentals_in_force.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"

namespace {

bool respellable(Node note) { return is_placed_note(note) && !xrest(note); }

// A note with xacc 0 is read as a natural. xmod7 is taken as a signed byte, so the semitone can be
// negative, and callers reduce it with floor_mod.
int16_t written_semitone(Node note)
{
    const int acc = xacc(note) ? int(xacc(note)) : NATURAL;
    return mod7_acc_to_semitone(int16_t(int8_t(xmod7(note))), int16_t(acc), 0);
}

} // namespace

// The accidental adjustment runs with 103 before the change and 102 after it, as when notes are
// replaced. With a template the note keeps its step and accidental, and semitone and spelling are
// ignored.
void set_note_spelling(Node note, Node spacc_template, int16_t semitone, int16_t spelling)
{
    modifyvc_with_undo(note);
    adjust_accidental_plotting(103, note, note, 0);
    // The list is fetched again after each removal, until no SPACC is left.
    while (Node s = spacc_list_of(note))
        removevc_with_undo(s);
    if (spacc_template) {
        if (Node copy = copyOrlan(spacc_template)) {
            set_xcontext(copy, 0);
            insertvc_with_undo(copy, back(note));
        }
    } else {
        // Floor division keeps octaves right below zero: semitone -1 gives pitch class 11 and
        // octave -1, so 7 is taken from the step.
        const int pc = floor_mod(semitone, 12);
        const KeySpelling &s = key_spellings[pc][std::clamp<int>(spelling, 0, 2)];
        set_xmod7(note, floor_div(semitone, 12) * 7 + s.step);
        set_xacc(note, uint32_t(s.acc));
    }
    set_xaccplot(note, 0);
    adjust_accidental_plotting(102, note, note, 0);
    // The pitch comes last because it is worked out from the new spelling.
    set_xpitch(note, node_playback_pitch(note, keysig_toplay(note)));
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
}

int16_t respell_default(Node note)
{
    if (!respellable(note))
        return 0;
    const int16_t semitone = written_semitone(note);
    set_note_spelling(note, NIL, semitone, key_spelling[floor_mod(semitone, 12)]);
    return 0;
}

int16_t respell_next(Node note)
{
    if (!respellable(note))
        return 0;
    const int16_t semitone = written_semitone(note);
    // Waiting special accidentals take precedence over the palette's accidental.
    if (template_spacc && xnumspacc(template_spacc) > 0) {
        set_note_spelling(note, template_spacc, semitone, 0);
        return 0;
    }
    // A note already spelled as wanted is left alone without an undo record, unless it has SPACC
    // nodes to remove.
    const int wanted = int(xacc(template_note));
    if (int(xacc(note)) == wanted && !spacc_list_of(note))
        return 0;
    const KeySpelling *spellings = key_spellings[floor_mod(semitone, 12)];
    // If none of the three spellings has the wanted accidental, the note stays unchanged.
    for (int16_t i = 0; i < 3; ++i)
        if (spellings[i].acc == wanted) {
            set_note_spelling(note, NIL, semitone, i);
            break;
        }
    return 0;
}

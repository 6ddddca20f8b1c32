// Transposing the selection by half steps. Octaves keep each note's
// spelling; other amounts spell the new key as if it were played at the
// note, so the accidentals in force and the preferred spellings decide.
#include "editing/layout_drags.h"

#include "editing/editing_services.h"
#include "editing/played_keys.h"
#include "editing/spelling.h"
#include "model/accidentals_in_force.h"
#include "model/changed_flags.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/undo.h"

namespace {

// The amount of the last Transpose command, while the program runs.
int16_t transpose_amount = 12;

constexpr int MAX_TRANSPOSE = 48;
constexpr int MIN_STEP = 0, MAX_STEP = 72;
constexpr int MAX_SEMITONE = 127;

bool step_allowed(int step) { return step >= MIN_STEP && step <= MAX_STEP; }
// A pitch word (semitone x 256 + fraction) whose semitone a MIDI key can
// play: past 127 the key byte would carry bit 7, below 0 the word wraps.
bool pitch_allowed(int32_t word) { return word >= 0 && (word >> 8) <= MAX_SEMITONE; }

} // namespace

int16_t transpose_note(Node note)
{
    if (!note || kind(note) != NOTE || xrest(note))
        return 0;
    const int amount = transpose_amount;
    int step, acc;
    int32_t pitch;
    if (amount % 12 == 0) {
        step = int(xmod7(note)) + amount / 12 * 7;
        acc = int(xacc(note));
        pitch = int32_t(xpitch(note)) + amount * 256;
    } else {
        const int16_t t = keysig_toplay(note);
        const int key = mod7_acc_to_semitone(int16_t(xmod7(note)), int16_t(xacc(note)), t) + amount;
        if (key < 0 || key > MAX_SEMITONE)
            return 0;
        PlayedKey r{};
        r.key = int16_t(key);
        r.step = -1;
        spell_played_key(&r, note);
        step = r.step;
        acc = r.acc;
        pitch = r.pitch;
    }
    if (!step_allowed(step) || !pitch_allowed(pitch))
        return 0;
    modifyvc_with_undo(note);
    adjust_accidental_plotting(103, note, note, 0);
    set_xmod7(note, uint32_t(step));
    set_xacc(note, uint32_t(acc));
    set_xpitch(note, uint32_t(pitch));
    set_xaccplot(note, 0);
    adjust_accidental_plotting(102, note, note, 0);
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, current_context);
    return 1;
}

void set_transpose_amount(int16_t amount) { transpose_amount = amount; }

void transpose_selection()
{
    int32_t amount = transpose_amount;
    if (!number_dialog("Specify the number of half steps to transpose.  Type a negative number to transpose "
                       "down, a positive number to transpose up.",
                       transpose_amount, -MAX_TRANSPOSE, MAX_TRANSPOSE, &amount))
        return;
    transpose_amount = int16_t(amount);
    for_each_selected(transpose_note);
}

// A note respelled for a change of key: moved with the voice's
// transposition, optionally transposed by the step between the tonics,
// and its shown accidental worked out again.
#include <algorithm>

#include "editing/key_signature.h"
#include "editing/signatures.h"
#include "editing/spelling.h"
#include "model/accidentals_in_force.h"
#include "model/fields.h"
#include "model/undo.h"
#include "model/view_state.h"

namespace {

constexpr int LOWEST_STEP = 0, HIGHEST_STEP = 72;

bool step_in_range(int step) { return step >= LOWEST_STEP && step <= HIGHEST_STEP; }

// Moves the pitch word by semitones; a pitch that would leave the MIDI
// range stays where it is.
bool move_pitch(Node note, int semitones)
{
    const int pitch = int(xpitch(note));
    const int semitone = pitch >> 8;
    if (semitones == 0 || semitone + semitones < 0 || semitone + semitones > 127)
        return semitones == 0;
    set_xpitch(note, uint32_t(pitch + semitones * 256));
    return true;
}

// The written semitone of a step with an accidental that may lie outside
// the five standard ones.
int written_semitone(int step, int acc) { return mod7_acc_to_semitone(int16_t(step), NATURAL, 0) + acc - NATURAL; }

void transpose_note(Node note, Node old_key, Node new_key, int16_t mode)
{
    const int step = int8_t(xmod7(note));
    const int acc = xacc(note) ? int(xacc(note)) : key_accidental_on(old_key, int16_t(step));
    const int to = step + key_change_steps(old_key, new_key, mode);
    if (!step_in_range(to))
        return;
    const int new_acc = acc + key_accidental_on(new_key, int16_t(to)) - key_accidental_on(old_key, int16_t(step));
    const int semitone = written_semitone(to, new_acc);
    int new_step = to, spelled = new_acc;
    if (new_acc < DOUBLE_FLAT || new_acc > DOUBLE_SHARP) {
        // Past a double sharp or flat: the pitch class's preferred spelling.
        const int pc = floor_mod(semitone, 12);
        const KeySpelling &s = key_spellings[pc][std::clamp<int>(key_spelling[pc], 0, 2)];
        new_step = floor_div(semitone, 12) * 7 + s.step;
        spelled = s.acc;
        if (!step_in_range(new_step))
            return;
    }
    if (!move_pitch(note, semitone - written_semitone(step, acc)))
        return;
    set_xmod7(note, new_step);
    set_xacc(note, uint32_t(spelled));
}

} // namespace

void respell_for_key_change(Node note, Node old_key, Node new_key, int16_t transpose_mode, int16_t keep_shown,
                            int16_t operation)
{
    if (!note || raw_kind(note) != NOTE)
        return;
    modifyvc_with_undo(note);
    if (!xrest(note)) {
        move_pitch(note, key_transposition(new_key) - key_transposition(old_key));
        if (transpose_mode != TRANSPOSE_NONE)
            transpose_note(note, old_key, new_key, transpose_mode);
    }
    if (transpose_mode != TRANSPOSE_NONE)
        transpose_chord_symbols(note, old_key, new_key);
    if (!keep_shown)
        set_xaccplot(note, 0);
    adjust_accidental_plotting(operation, note, note, keep_shown);
}

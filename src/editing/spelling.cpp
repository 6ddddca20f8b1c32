// Pitches of spelled notes, tuned by the piece's tuning table.
#include "editing/spelling.h"

#include <algorithm>
#include <cmath>

#include "documents/header.h"
#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "params/params_services.h"

// Pitch class 8 has only two spellings here, so its flat stands twice and index 2 stays valid for
// every row.
const KeySpelling key_spellings[12][3] = {
    {{0, NATURAL}, {-1, SHARP}, {1, DOUBLE_FLAT}},  {{0, SHARP}, {1, FLAT}, {-1, DOUBLE_SHARP}},
    {{1, NATURAL}, {0, DOUBLE_SHARP}, {2, DOUBLE_FLAT}}, {{1, SHARP}, {2, FLAT}, {3, DOUBLE_FLAT}},
    {{2, NATURAL}, {3, FLAT}, {1, DOUBLE_SHARP}},   {{3, NATURAL}, {2, SHARP}, {4, DOUBLE_FLAT}},
    {{3, SHARP}, {4, FLAT}, {2, DOUBLE_SHARP}},     {{4, NATURAL}, {3, DOUBLE_SHARP}, {5, DOUBLE_FLAT}},
    {{4, SHARP}, {5, FLAT}, {5, FLAT}},             {{5, NATURAL}, {4, DOUBLE_SHARP}, {6, DOUBLE_FLAT}},
    {{5, SHARP}, {6, FLAT}, {7, DOUBLE_FLAT}},      {{6, NATURAL}, {7, FLAT}, {5, DOUBLE_SHARP}},
};

void key_spelling_of(int16_t pitch_class, int16_t spelling, int16_t *step, int16_t *acc)
{
    const KeySpelling &s = key_spellings[floor_mod(pitch_class, 12)][std::clamp<int>(spelling, 0, 2)];
    *step = s.step;
    *acc = s.acc;
}

namespace {

constexpr int16_t STEP_SEMITONES[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int16_t FIRST_SPECIAL_PARAM = 473; // + code: 479 for code 6

// The tuning depends on the step within the octave, so step 37 and step 2 share one entry; acc is
// held to 0..5.
double tuning(int step, int acc) { return tuning_cents(floor_mod(step, 7), std::clamp(acc, 0, 5)); }

int32_t round_half_up(double x) { return int32_t(std::floor(x + 0.5)); }

} // namespace

// Step 37 with a flat and t = 0 is 5 octaves and step 2: 60 + 4 - 1 = 63. An acc of 0 adds
// nothing, as a natural does.
int16_t mod7_acc_to_semitone(int16_t step, int16_t acc, int16_t t)
{
    int semitone = floor_div(step, 7) * 12 + STEP_SEMITONES[floor_mod(step, 7)] + t;
    if (acc)
        semitone += acc - NATURAL;
    return int16_t(semitone);
}

// Without special codes the pitch is the semitone times 200 plus the tuning, doubled because a
// cent is two units. With codes, acc is ignored: the sum starts from the natural step and each
// code adds its own offset.
int32_t compute_pitch(int16_t step, int16_t special_count, int16_t acc, const uint8_t *codes, int16_t t, Node note)
{
    if (special_count <= 0)
        return round_half_up(mod7_acc_to_semitone(step, acc, t) * 200.0 + 2 * tuning(step, acc));
    double offset = 0;
    bool all_special = true, reported = false;
    for (int i = 0; i < std::min<int>(special_count, MAX_SPECIAL_CODES); ++i) {
        int c = codes[i];
        if (c >= 6 && c <= 65) {
            offset += 2 * param_float(*xval(int16_t(FIRST_SPECIAL_PARAM + c), note, nullptr));
        } else if (c >= 1 && c <= 5) {
            // A standard code brings its shift from natural and its own tuning: a sharp adds 200
            // plus twice its tuning.
            offset += (c - NATURAL) * 200 + 2 * tuning(step, c);
            all_special = false;
        } else if (!reported) {
            report_error(4, "Special accidental code %d is out of range and was ignored.", c);
            reported = true;
        }
    }
    // No standard code supplied a tuning, so the natural's is added once; otherwise the step would
    // go untuned.
    if (all_special)
        offset += 2 * tuning(step, NATURAL);
    return round_half_up(mod7_acc_to_semitone(step, NATURAL, t) * 200.0 + offset);
}

// 12050 gives semitone 60 and fraction 50, so 60 * 256 + 50 = 15410. Floor division keeps the
// fraction within 0..199 even for a negative value.
uint16_t pitch_word(int32_t r)
{
    return uint16_t(floor_div(r, 200) * 256 + floor_mod(r, 200));
}

uint16_t default_key_pitch(int16_t key)
{
    // The spelling only selects which tuning applies; the semitone stays that of the key itself.
    const int p = floor_mod(key, 12);
    const KeySpelling &s = key_spellings[p][std::clamp<int>(key_spelling[p], 0, 2)];
    return pitch_word(int32_t(key * 200 + 2 * tuning(s.step + 7, s.acc)));
}

uint16_t node_playback_pitch(Node note, int16_t t)
{
    // The special accidentals are read from an SPACC directly before the note. They replace the
    // note's own accidental, except with notehead 9, where the plain accidental is used.
    Node spacc = back(note);
    if (spacc && kind(spacc) == SPACC && xnotehead(note) != 9) {
        uint8_t codes[MAX_SPECIAL_CODES];
        const int count = std::min<int>(xnumspacc(spacc), MAX_SPECIAL_CODES);
        for (int i = 0; i < count; ++i)
            codes[i] = uint8_t(xspacc(spacc, i));
        return pitch_word(compute_pitch(int16_t(xmod7(note)), int16_t(count), NATURAL, codes, t, note));
    }
    return pitch_word(compute_pitch(int16_t(xmod7(note)), 0, int16_t(xacc(note)), nullptr, t, note));
}

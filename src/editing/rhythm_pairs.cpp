// Long-short pairs within a beat rewritten to read plainly and play
// long-short: a triplet quarter and eighth become two eighths playing 2:1,
// two straight eighths on a beat play 2:1, a dotted quarter and eighth on a
// beat play 5:1. The notated time of the pair and its total playing time
// stay as they were.
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/undo.h"

#include <cstdlib>

namespace {

constexpr int32_t TOLERANCE = 50;
constexpr int32_t TRIPLET_QUARTER = 10922, TRIPLET_EIGHTH = 5461, EIGHTH = 8192, DOTTED_QUARTER = 24576;
constexpr int32_t BEAT = 16384;
constexpr uint32_t QUARTER = 3, EIGHTH_VALUE = 4;

bool near(int32_t a, int32_t b) { return std::abs(a - b) <= TOLERANCE; }

bool is_rhythm(Node n, uint32_t count, uint32_t base, uint32_t value, uint32_t dots)
{
    return xtupl(n) == count && xintimeof(n) == base && xlgval(n) == value && xdots(n) == dots;
}

enum PairKind { NONE, TRIPLET, STRAIGHT, DOTTED };

// The first note after last (the end of a voice chord) within its system.
Node next_chord_in_system(Node last)
{
    for (Node n = next(last); n; n = next(n)) {
        const int k = raw_kind(n);
        if (k == ENDSYST)
            return NIL;
        if (k == NOTE)
            return n;
    }
    return NIL;
}

bool on_beat(Node note)
{
    const int32_t t = find_time_in_bar(note);
    if (t <= TOLERANCE)
        return true;
    const int32_t r = t % BEAT;
    return r <= TOLERANCE || BEAT - r <= TOLERANCE;
}

// Rewrites one chord of the pair: its notes of the notated time get the
// new playing length (plain: as untupleted eighths), and the chord's
// time to the next one is the length.
void rewrite_chord(Node first, Node last, int32_t notated, bool plain, int32_t length)
{
    for (Node n = first; n; n = next(n)) {
        if (raw_kind(n) == NOTE) {
            modifyvc_with_undo(n);
            if (near(durashn(n, 1), notated)) {
                if (plain) {
                    set_xtupl(n, 1);
                    set_xintimeof(n, 4);
                    set_xlgval(n, EIGHTH_VALUE);
                }
                set_xlength(n, set_playback_duration(n, length));
            }
            set_xttn(n, 0);
        }
        if (n == last)
            break;
    }
    set_xttn(last, length);
}

} // namespace

int16_t convert_rhythm_pairs(Node note)
{
    if (!note || kind(note) != NOTE)
        return 0;
    Node a_first, a_last;
    const int32_t a_time = voice_chord(note, &a_first, &a_last);
    bool triplet_quarter = false, a_eighth = false, dotted_quarter = false;
    int32_t total = 0;
    for (Node n = a_first; n; n = next(n)) {
        if (raw_kind(n) == NOTE) {
            triplet_quarter = triplet_quarter || is_rhythm(n, 3, 8, QUARTER, 0);
            a_eighth = a_eighth || is_rhythm(n, 1, 4, EIGHTH_VALUE, 0);
            dotted_quarter = dotted_quarter || is_rhythm(n, 1, 4, QUARTER, 1);
            total += int32_t(xttn(n));
        }
        if (n == a_last)
            break;
    }
    triplet_quarter = triplet_quarter && near(a_time, TRIPLET_QUARTER);
    a_eighth = a_eighth && near(a_time, EIGHTH);
    dotted_quarter = dotted_quarter && near(a_time, DOTTED_QUARTER);

    Node b = next_chord_in_system(a_last);
    if (!b)
        return 0;
    Node b_first, b_last;
    const int32_t b_time = voice_chord(b, &b_first, &b_last);
    bool triplet_eighth = false, b_eighth = false;
    for (Node n = b_first; n; n = next(n)) {
        if (raw_kind(n) == NOTE) {
            triplet_eighth = triplet_eighth || is_rhythm(n, 3, 8, EIGHTH_VALUE, 0);
            b_eighth = b_eighth || is_rhythm(n, 1, 4, EIGHTH_VALUE, 0);
            total += int32_t(xttn(n));
        }
        if (n == b_last)
            break;
    }
    triplet_eighth = triplet_eighth && near(b_time, TRIPLET_EIGHTH);
    b_eighth = b_eighth && near(b_time, EIGHTH);

    PairKind pair = NONE;
    if (triplet_quarter && triplet_eighth)
        pair = TRIPLET;
    else if (a_eighth && b_eighth)
        pair = STRAIGHT;
    else if (dotted_quarter && b_eighth)
        pair = DOTTED;
    if ((pair == STRAIGHT || pair == DOTTED) && !on_beat(a_first))
        pair = NONE;
    if (pair == NONE)
        return 0;

    const int32_t l1 = pair == DOTTED ? total * 5 / 6 : total * 2 / 3;
    const int32_t l2 = total - l1;
    const int32_t a_notated = pair == TRIPLET ? TRIPLET_QUARTER : pair == STRAIGHT ? EIGHTH : DOTTED_QUARTER;
    rewrite_chord(a_first, a_last, a_notated, pair == TRIPLET, l1);
    rewrite_chord(b_first, b_last, pair == TRIPLET ? TRIPLET_EIGHTH : EIGHTH, pair == TRIPLET, l2);
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, current_context);
    return 1;
}

void swing_eighths(bool whole)
{
    if (!whole) {
        for_each_selected(convert_rhythm_pairs);
        return;
    }
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
        for (Node n = piece_start[v]; n; n = next(n))
            if (raw_kind(n) == NOTE && xendvcd(n))
                convert_rhythm_pairs(n);
    if (voice_count > 0)
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
}

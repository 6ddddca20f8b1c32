// Entering the transcription: chord by chord at the insertion note through
// the played-keys entry. A chord that went on across beat lines becomes one
// longer note where the measure has room, else tied notes. Entry moves on
// across systems and pages; when the piece has no more room the user is
// told how much of the music was left out.
#include "midi/recording.h"

#include <algorithm>

#include "editing/played_keys.h"
#include "midi/piano_window.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"

Node first_recorded_entry = NIL;

namespace {

constexpr uint32_t TIE_AUTOMATIC = 3;

bool is_tieover(Node n) { return n && rkey(n) == TIEOVER; }

bool has_value(Node n, int value, int tuplet) { return int(rlgval(n)) == value && int(rtupl(n)) == tuplet && !rdots(n); }

void set_template(int value, int tuplet, int dots)
{
    set_xlgval(template_note, uint32_t(std::max(0, value)));
    set_xtupl(template_note, uint32_t(tuplet));
    set_xintimeof(template_note, tuplet == 3 ? 8u : 4u);
    set_xdots(template_note, uint32_t(dots));
}

// The chord's last node from its first.
Node chord_end(Node n)
{
    while (!rendchord(n) && next(n))
        n = next(n);
    return n;
}

// The insertion point stayed on the chord just entered: no note follows it
// in the piece.
bool piece_ran_out(Node entered)
{
    for (Node n = entered; n; n = next(n)) {
        if (n == insertion_point)
            return true;
        if (kind(n) == NOTE && xendvcd(n))
            return false;
    }
    return false;
}

// What could not be entered, from node on: its keys and its beats. A
// sounding chord whose continuation was left out counts as well.
void report_left_out(Node node, bool sounding)
{
    long keys = 0, beats = 0;
    for (Node n = node; n; n = next(n)) {
        keys += rkey(n) >= 0 && rkey(n) != TIEOVER;
        beats += rnewbeat(n) != 0;
    }
    if (keys || (sounding && rkey(node) == TIEOVER))
        report_error(2, "The piece has no more room: %ld notes in %ld beats were left out.  Add measures at the "
                        "end and try again.",
                     keys, beats);
}

} // namespace

Node nth_next_rnote(Node node, int16_t n)
{
    for (int16_t i = 0; i < n && node; ++i)
        node = next(node);
    return node;
}

int16_t combine_tied_chords(Node node, bool is_rest)
{
    set_template(int(rlgval(node)), int(rtupl(node)), int(rdots(node)));
    set_xtie(template_note, 0);
    if (!rendchord(node)) {
        report_error(4, "Confusion when combining tied chords!");
        return 0;
    }
    Node cont = next(node);
    if (!is_tieover(cont))
        return 0;
    auto tie_on = [is_rest] {
        if (!is_rest)
            set_xtie(template_note, TIE_AUTOMATIC);
    };
    const RecordSettings &s = record_settings_now();
    if (s.dotted) {
        tie_on();
        return 0;
    }
    const int unit = s.beat_unit;
    const int32_t beat = 65536 >> std::clamp(unit - 1, 0, 15);
    const int32_t left = insertion_point ? find_meas_time_left(insertion_point) : 0;
    const int32_t beats_left = left / beat + (left % beat >= beat - 50 ? 1 : 0);

    // A beat and a third, in either order or as two triplet notes: one
    // triplet note of the next longer value.
    if (left >= beat * 4 / 3 - 50 &&
        ((has_value(node, unit, 1) && has_value(cont, unit + 1, 3)) ||
         (has_value(node, unit, 3) && has_value(cont, unit, 3)) ||
         (has_value(node, unit + 1, 3) && has_value(cont, unit, 1)))) {
        set_template(unit - 1, 3, 0);
        if (is_tieover(next(cont)))
            tie_on();
        return 1;
    }
    if (!has_value(node, unit, 1)) {
        tie_on();
        return 0;
    }
    // The run: the chord and the continuations of a whole beat after it.
    int run = 1;
    Node c = cont;
    while (is_tieover(c) && has_value(c, unit, 1)) {
        ++run;
        c = next(c);
    }
    const bool more = is_tieover(c);
    struct Row {
        int run;       // the run needed
        bool exact;    // exactly that run and nothing more
        int least_unit, shorter, dots, result;
    };
    static const Row rows[] = {
        {12, true, 4, 3, 1, 11}, {8, false, 4, 3, 0, 7}, {6, true, 3, 2, 1, 5},
        {4, false, 3, 2, 0, 3},  {3, true, 2, 1, 1, 2},  {2, false, 2, 1, 0, 1},
    };
    for (const Row &row : rows) {
        const bool fits = row.exact ? run == row.run && !more : run >= row.run;
        if (!fits || beats_left < row.run || unit < row.least_unit)
            continue;
        set_template(unit - row.shorter, 1, row.dots);
        if (!row.exact && (run > row.run || more))
            tie_on();
        return int16_t(row.result);
    }
    // A beat and the half beat after it: one dotted beat note.
    if (run == 1 && beats_left >= 2 && has_value(cont, unit + 1, 1)) {
        if (is_tieover(next(cont))) {
            tie_on();
            return 0;
        }
        set_template(unit, 1, 1);
        return 1;
    }
    tie_on();
    return 0;
}

int16_t build_recorded_notes()
{
    Recording &r = recording;
    first_recorded_entry = NIL;
    const bool rest_rule = record_settings_now().three_keys_rest != 0;
    PlayedKey keys[MAX_CHORD_KEYS]{};
    int16_t key_count = 0;
    bool last_rest = false;
    int16_t entered = 0;
    Node n = r.notes;
    if (n && rkey(n) != RNOTE_REST)
        n = next(n);
    while (n) {
        Node last = chord_end(n);
        int16_t absorbed;
        if (rkey(n) == TIEOVER) {
            if (!key_count) {
                n = next(last);
                continue;
            }
            absorbed = combine_tied_chords(last, last_rest);
        } else {
            PlayedKey chord[MAX_CHORD_KEYS]{};
            int16_t count = 0;
            bool too_many = false;
            for (Node k = n;; k = next(k)) {
                if (count == MAX_CHORD_KEYS) {
                    too_many = true;
                    break;
                }
                PlayedKey &p = chord[count++];
                p.key = rkey(k) < 0 ? REST_KEY : rkey(k);
                p.volume = uint8_t(rvolume(k));
                if (k == last)
                    break;
            }
            if (too_many)
                break;
            if (rest_rule && count == 3) {
                int16_t low = chord[0].key, high = chord[0].key;
                for (int i = 1; i < 3; ++i) {
                    low = std::min(low, chord[i].key);
                    high = std::max(high, chord[i].key);
                }
                if (low != REST_KEY && high == low + 2) {
                    chord[0].key = REST_KEY;
                    count = 1;
                }
            }
            std::copy(chord, chord + count, keys);
            key_count = count;
            last_rest = count == 1 && keys[0].key == REST_KEY;
            absorbed = combine_tied_chords(last, last_rest);
        }
        // Each entry spells its keys afresh at its own place.
        PlayedKey entry[MAX_CHORD_KEYS];
        std::copy(keys, keys + key_count, entry);
        for (int i = 0; i < key_count; ++i) {
            entry[i].acc = 0;
            entry[i].step = 0;
            entry[i].special_count = 0;
        }
        Node first = enter_played_chord(entry, key_count, 2, 1);
        if (!first) {
            report_left_out(n, !last_rest);
            break;
        }
        if (!first_recorded_entry)
            first_recorded_entry = first;
        ++entered;
        n = nth_next_rnote(next(last), absorbed);
        if (n && piece_ran_out(first)) {
            report_left_out(n, !last_rest);
            break;
        }
    }
    if (entered)
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
    return entered ? 1 : 0;
}

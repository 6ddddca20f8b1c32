// Candidate note values for one chord of a stretch that has to grow or
// shrink, scored by how well the new value agrees with where the file
// placed the other voices' chords.
#include "interchange/correction_measure.h"
#include "interchange/correction_stats.h"

#include <cstdlib>

#include "midi/midi_services.h"
#include "model/chords.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/undo.h"

namespace {

constexpr int32_t SHORTEST_TARGET = 51;
constexpr int32_t UNPOSITIONED_SCORE = 1000;

bool ends_measure(Node n)
{
    const int k = kind(n);
    return k == BAR || k == ENDSYST;
}

// How many chords of the other voices, placed from the chord's start up to
// its end column, would then fall in the wrong time order against its
// end: placed before the end column but starting after the chord ends, or
// at that column at another time. A chord with no position after it has
// nothing to be checked against and is tried last.
int32_t score(const std::vector<VoiceMeasure> &voices, size_t g, size_t c, int32_t duration)
{
    const VoiceMeasure &m = voices[g];
    const int32_t end_x = next_x(m, c);
    if (end_x == NO_X)
        return UNPOSITIONED_SCORE;
    int32_t start_x = m.chords[c].x;
    for (size_t i = c; start_x == NO_X && i-- > 0;)
        start_x = m.chords[i].x;
    const int32_t end_time = m.chords[c].time + duration;
    int32_t count = 0;
    for (size_t o = 0; o < voices.size(); ++o) {
        if (o == g)
            continue;
        for (const CorrectionChord &k : voices[o].chords) {
            if (k.x == NO_X || k.x <= start_x + SAME_COLUMN || k.x > end_x + SAME_COLUMN)
                continue;
            if (std::abs(k.x - end_x) <= SAME_COLUMN)
                count += std::abs(k.time - end_time) > SAME_TIME;
            else
                count += k.time >= end_time - SAME_TIME;
        }
    }
    return count;
}

} // namespace

VoiceMeasure read_voice_measure(int16_t voice, Node start)
{
    VoiceMeasure m;
    m.voice = voice;
    m.start = start;
    int32_t pending_x = NO_X, time = 0;
    for (Node n = next(start); n && !ends_measure(n); n = next(n)) {
        if (kind(n) == NIFFX) {
            pending_x = xniffx(n);
            continue;
        }
        if (kind(n) != NOTE)
            continue;
        CorrectionChord c;
        c.duration = voice_chord(n, &c.first, &c.last);
        n = c.last;
        if (xgrace(c.first))
            continue;
        c.x = pending_x;
        c.time = time;
        time += c.duration;
        m.placed |= c.x != NO_X;
        m.chords.push_back(c);
        pending_x = NO_X;
    }
    m.total = time;
    return m;
}

int32_t next_x(const VoiceMeasure &m, size_t i)
{
    for (size_t j = i + 1; j < m.chords.size(); ++j)
        if (m.chords[j].x != NO_X)
            return m.chords[j].x;
    return NO_X;
}

Template make_template(const std::vector<VoiceMeasure> &voices, size_t g, size_t from, size_t to, int32_t delta)
{
    Template best;
    const VoiceMeasure &m = voices[g];
    for (size_t c = from; c < to && c < m.chords.size(); ++c) {
        const CorrectionChord &chord = m.chords[c];
        const int32_t target = chord.duration + delta;
        if (chord.duration <= 0 || target < SHORTEST_TARGET)
            continue;
        ++correction_counts.attempts;
        Node f = chord.first;
        const uint8_t old_lgval = uint8_t(xlgval(f)), old_dots = uint8_t(xdots(f)), old_tupl = uint8_t(xtupl(f)),
                      old_intimeof = uint8_t(xintimeof(f));
        for (int pass = 0; pass < 2; ++pass) {
            const uint8_t tupl = pass == 0 ? old_tupl : 3, intimeof = pass == 0 ? old_intimeof : 8;
            for (uint8_t lgval = 1; lgval <= 5; ++lgval)
                for (uint8_t dots = 0; dots <= (tupl == 1 ? 1 : 0); ++dots) {
                    set_xlgval(f, lgval);
                    set_xdots(f, dots);
                    set_xtupl(f, tupl);
                    set_xintimeof(f, intimeof);
                    const int32_t d = durashn(f, 1);
                    if (std::abs(d - target) > SAME_TIME)
                        continue;
                    ++correction_counts.templates;
                    const int32_t s = score(voices, g, c, d);
                    if (!best.found || s < best.score)
                        best = Template{c, lgval, dots, tupl, intimeof, s, true};
                    break; // the first fitting dot count of a value
                }
        }
        set_xlgval(f, old_lgval);
        set_xdots(f, old_dots);
        set_xtupl(f, old_tupl);
        set_xintimeof(f, old_intimeof);
    }
    return best;
}

int32_t apply_template(const VoiceMeasure &m, const Template &t, size_t from, size_t to)
{
    const CorrectionChord &chord = m.chords[t.chord];
    for (Node n = chord.first;; n = next(n)) {
        if (kind(n) == NOTE && std::abs(durashn(n, 1) - chord.duration) <= SAME_TIME) {
            modifyvc_with_undo(n);
            set_xlgval(n, t.lgval);
            set_xdots(n, t.dots);
            set_xtupl(n, t.tupl);
            set_xintimeof(n, t.intimeof);
        }
        if (n == chord.last)
            break;
    }
    Node first = m.chords[from].first, last = m.chords[to - 1].last;
    set_default_performance(first, last, 0, 0, 42, 0);
    int32_t notes = 0;
    for (Node n = first;; n = next(n)) {
        notes += kind(n) == NOTE;
        if (n == last)
            break;
    }
    return notes;
}

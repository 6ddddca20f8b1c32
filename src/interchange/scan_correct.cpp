// Page > Correct Measure, and the whole-piece pass after an import: the
// durations of one voice's chords between two columns (positions the file
// gave chords of several voices) are changed until every voice reaches
// every shared column at the same time.
#include "interchange/correction_measure.h"
#include "interchange/correction_stats.h"
#include "interchange/interchange_services.h"
#include "interchange/post_import.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "editing/note_updates.h"
#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/cursors.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/navigation.h"
#include "model/undo.h"
#include "model/view_state.h"

namespace {

enum StepResult { UNCHANGED, CHANGED, ALIGNED, NO_COLUMN, UNALIGNED_START };
constexpr int MAX_STEPS = 19;
constexpr int LAST_MODE = 3;

bool ends_measure(Node n)
{
    const int k = kind(n);
    return k == BAR || k == ENDSYST;
}

Node measure_start_of(Node node)
{
    Node n = back(node);
    while (n && !ends_measure(n))
        n = back(n);
    return n;
}

Node first_note_after(Node start)
{
    for (Node n = next(start); n && !ends_measure(n); n = next(n))
        if (kind(n) == NOTE)
            return n;
    return NIL;
}

// Every voice's part of the measure of note; false when the voices do not
// start it together.
bool read_measure(Node note, int32_t *length, std::vector<VoiceMeasure> *voices)
{
    bool aligned = false;
    *length = measure_check(note, &aligned);
    if (!aligned)
        return false;
    for (int16_t v = 0; v < voice_count; ++v)
        if (time_nodes[v])
            voices->push_back(read_voice_measure(v, measure_start_of(time_nodes[v])));
    return true;
}

bool off_length(const VoiceMeasure &m, int32_t length, int32_t delta = 0)
{
    return std::abs(m.total + delta - length) > SAME_TIME;
}

struct Stretch {
    size_t from, to; // chords[from, to) lead up to the column
};

// No template: time owed is made up with rests before the column; time in
// excess, or rests that do not fit, cost the last chord before the column.
void change_without_template(const VoiceMeasure &m, const Stretch &s, int32_t time, int32_t delta)
{
    if (delta > 0) {
        Node location = s.to < m.chords.size() ? m.chords[s.to].first : NIL;
        if (!location) {
            location = next(m.start);
            while (location && !ends_measure(location))
                location = next(location);
        }
        if (location && fill_time_gap(location, time, delta, 1))
            return;
    }
    if (s.to == 0 || s.to - 1 < s.from)
        return;
    std::vector<Node> notes;
    for (Node n = m.chords[s.to - 1].first;; n = next(n)) {
        if (kind(n) == NOTE)
            notes.push_back(n);
        if (n == m.chords[s.to - 1].last)
            break;
    }
    for (auto n = notes.rbegin(); n != notes.rend(); ++n)
        delete_note(*n, 1);
}

StepResult fix(const std::vector<VoiceMeasure> &voices, size_t a, size_t b, const std::vector<Stretch> &stretch,
               int32_t t1, int32_t t2, int32_t length, int mode)
{
    CorrectionCounts &c = correction_counts;
    const int32_t delta_a = t2 - t1, delta_b = t1 - t2;
    const Template ta = make_template(voices, a, stretch[a].from, stretch[a].to, delta_a);
    const Template tb = make_template(voices, b, stretch[b].from, stretch[b].to, delta_b);
    bool use_a = ta.found && off_length(voices[a], length);
    bool use_b = tb.found && off_length(voices[b], length);
    if (mode == 1 && use_a && use_b) {
        use_a = !off_length(voices[a], length, delta_a);
        use_b = !off_length(voices[b], length, delta_b);
    }
    if (mode == 0 && use_a && use_b) {
        ++c.too_many_ways;
        return UNCHANGED;
    }
    if (use_a || use_b) {
        const size_t g = use_a ? a : b;
        c.applied_notes += apply_template(voices[g], use_a ? ta : tb, stretch[g].from, stretch[g].to);
        ++(use_a && use_b ? c.several_voices : c.one_voice);
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
        return CHANGED;
    }
    const size_t g = t1 < t2 ? a : b;
    if (mode == 2 && off_length(voices[g], length)) {
        ++c.timesig;
        const Template &t = g == a ? ta : tb;
        const int32_t delta = g == a ? delta_a : delta_b;
        if (t.found)
            c.applied_notes += apply_template(voices[g], t, stretch[g].from, stretch[g].to);
        else
            change_without_template(voices[g], stretch[g], std::min(t1, t2), delta);
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
        return CHANGED;
    }
    ++c.no_correction;
    return UNCHANGED;
}

// The index of the first positioned chord from i on; size when none.
size_t positioned_from(const VoiceMeasure &m, size_t i)
{
    while (i < m.chords.size() && m.chords[i].x == NO_X)
        ++i;
    return i;
}

StepResult correction_step(Node note, int mode)
{
    int32_t length = 0;
    std::vector<VoiceMeasure> voices;
    if (!read_measure(note, &length, &voices))
        return UNALIGNED_START;
    for (const VoiceMeasure &m : voices)
        if (!m.placed)
            return NO_COLUMN;
    const size_t count = voices.size();
    std::vector<size_t> next_chord(count, 0), previous(count, 0);
    for (;;) {
        // The next column: the leftmost next position, a position within 20
        // of another counting as the same.
        int32_t column = 0;
        bool any = false;
        for (size_t v = 0; v < count; ++v) {
            const size_t j = positioned_from(voices[v], next_chord[v]);
            if (j < voices[v].chords.size() && (!any || voices[v].chords[j].x < column - SAME_COLUMN)) {
                column = voices[v].chords[j].x;
                any = true;
            }
        }
        const bool end = !any;
        std::vector<size_t> at(count, SIZE_MAX);
        for (size_t v = 0; v < count; ++v) {
            const size_t j = end ? voices[v].chords.size() : positioned_from(voices[v], next_chord[v]);
            if (end || (j < voices[v].chords.size() && std::abs(voices[v].chords[j].x - column) <= SAME_COLUMN))
                at[v] = j;
        }
        // Group the voices at the column by their time there.
        size_t group_a = SIZE_MAX, group_b = SIZE_MAX;
        int32_t t1 = 0, t2 = 0;
        for (size_t v = 0; v < count; ++v) {
            if (at[v] == SIZE_MAX)
                continue;
            const int32_t t = end ? voices[v].total : voices[v].chords[at[v]].time;
            if (group_a == SIZE_MAX) {
                group_a = v;
                t1 = t;
            } else if (std::abs(t - t1) > SAME_TIME && group_b == SIZE_MAX) {
                group_b = v;
                t2 = t;
            } else if (std::abs(t - t1) > SAME_TIME && std::abs(t - t2) > SAME_TIME) {
                break; // a third time: the first two are worked on
            }
        }
        if (group_b != SIZE_MAX) {
            std::vector<Stretch> stretch(count);
            for (size_t v = 0; v < count; ++v)
                stretch[v] = {previous[v], at[v] == SIZE_MAX ? voices[v].chords.size() : at[v]};
            return fix(voices, group_a, group_b, stretch, t1, t2, length, mode);
        }
        if (end)
            return ALIGNED;
        for (size_t v = 0; v < count; ++v)
            if (at[v] != SIZE_MAX) {
                previous[v] = at[v];
                next_chord[v] = at[v] + 1;
            }
    }
}

// A voice that still does not fill the measure gets a template on its last
// stretch (the measure of no time signature is measured by its first voice).
void fix_bar_lengths(Node note)
{
    int32_t length = 0;
    std::vector<VoiceMeasure> voices;
    if (!read_measure(note, &length, &voices) || voices.empty())
        return;
    const int32_t target = length > 0 ? length : voices[0].total;
    for (size_t g = 0; g < voices.size(); ++g) {
        const VoiceMeasure &m = voices[g];
        if (!off_length(m, target) || m.chords.empty())
            continue;
        size_t from = m.chords.size() - 1;
        while (from > 0 && m.chords[from].x == NO_X)
            --from;
        const Template t = make_template(voices, g, from, m.chords.size(), target - m.total);
        if (!t.found)
            continue;
        apply_template(m, t, from, m.chords.size());
        ++correction_counts.bar_length;
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
    }
}

bool beamable(Node note) { return !xrest(note) && xlgval(note) > 3; }

// A beam cannot reach a rest or a note of a quarter or longer.
void fix_beams(Node note)
{
    bool aligned = false;
    measure_check(note, &aligned);
    for (int16_t v = 0; v < voice_count; ++v) {
        if (!time_nodes[v])
            continue;
        Node start = measure_start_of(time_nodes[v]);
        for (Node n = next(start); n && !ends_measure(n); n = next(n)) {
            if (kind(n) != NOTE || !xcbeam(n))
                continue;
            Node after = NIL;
            for (Node m = next(voice_chord_end(n)); m && !ends_measure(m); m = next(m))
                if (kind(m) == NOTE && xdir(m) == xdir(n)) {
                    after = m;
                    break;
                }
            if (after && !beamable(after)) {
                modifyvc_with_undo(n);
                set_xcbeam(n, 0);
                ++correction_counts.beaming;
            }
        }
    }
}

} // namespace

void scan_correct(Node note)
{
    if (!note || kind(note) != NOTE)
        return;
    set_cursor(WATCH_CURSOR);
    ++correction_counts.notes;
    // Steps delete notes, so the measure is held by its start.
    Node start = measure_start_of(note);
    if (!start)
        return;
    int steps = 0, mode = 0;
    bool too_many = false;
    StepResult r = NO_COLUMN;
    for (Node first; (first = first_note_after(start));) {
        r = correction_step(first, mode);
        ++steps;
        if (r == ALIGNED || r == NO_COLUMN || r == UNALIGNED_START || (r == UNCHANGED && mode >= LAST_MODE))
            break;
        if (steps == MAX_STEPS) {
            too_many = true;
            break;
        }
        mode = r == CHANGED ? 0 : mode + 1;
    }
    if (r == UNALIGNED_START) {
        report_correction_failure(start, "Cannot correct measure: unaligned at start of measure!");
        return;
    }
    if (too_many)
        report_correction_failure(start, "Cannot correct measure: too many corrections for one measure.");
    else if (steps > 1 || r != ALIGNED)
        ++correction_counts.problems;
    if (Node first = first_note_after(start)) {
        fix_bar_lengths(first);
        if ((first = first_note_after(start)))
            fix_beams(first);
    }
}

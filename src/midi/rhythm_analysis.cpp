// Rhythmic analysis: every chord's length in beat units, then beat by beat
// the rhythm template nearest to the beat's chords gives their values.
// Surplus chords of a beat are merged into its last chord.
#include "midi/recording.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "model/alerts.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"

namespace {

constexpr int32_t NO_FIT = 1000000000;

struct Chord {
    Node first, last;
    int32_t length;  // beat units
};

int32_t chord_length(Node first, Node last)
{
    int64_t sum = 0;
    for (Node n = first;; n = next(n)) {
        sum += rbeatlen(n);
        if (n == last)
            break;
    }
    return int32_t(std::clamp<int64_t>(sum, 0, NO_FIT));
}

// The chords of the beat starting at node, up to the next node that starts
// a beat. A head that stands for no rest is no chord.
std::vector<Chord> beat_chords(Node node)
{
    std::vector<Chord> chords;
    for (Node n = node; n;) {
        if (n != node && rnewbeat(n))
            break;
        Node first = n;
        while (!rendchord(n) && next(n) && !rnewbeat(next(n)))
            n = next(n);
        if (rkey(first) != RNOTE_LEAD_IN)
            chords.push_back({first, n, chord_length(first, n)});
        n = next(n);
    }
    return chords;
}

int template_entries(int16_t which)
{
    int count = 0;
    while (count < RHYTHM_ENTRIES && rhythm_templates[which][count].length)
        ++count;
    return count;
}

int32_t error_of(int16_t which, const std::vector<Chord> &chords)
{
    const int entries = template_entries(which);
    if (!entries) {
        report_error(4, "Template table is confused");
        return NO_FIT;
    }
    if (int(chords.size()) < entries)
        return NO_FIT;
    int64_t error = 0;
    for (size_t i = 0; i < chords.size(); ++i)
        error += int(i) < entries ? std::abs(chords[i].length - rhythm_templates[which][i].length) : chords[i].length;
    return int32_t(std::min<int64_t>(error / entries, NO_FIT - 1));
}

void give_entry(const Chord &c, const RhythmEntry &e)
{
    const int16_t unit = record_settings_now().beat_unit;
    for (Node n = c.first;; n = next(n)) {
        set_rlgval(n, uint32_t(std::max(0, unit + e.value_offset)));
        set_rdots(n, uint32_t(e.dots));
        set_rtupl(n, uint32_t(e.tuplet));
        if (n == c.last)
            break;
    }
}

void unlink_chord(const Chord &c)
{
    Recording &r = recording;
    Node before = back(c.first), after = next(c.last);
    set_next(before, after);
    if (after)
        set_back(after, before);
    else
        r.notes_tail = before;
    set_back(c.first, NIL);
    set_next(c.last, NIL);
    destroy_Orlan_list(c.first);
}

// Beat units of a time within beat b (its length at least 1).
int32_t in_beat_units(int64_t time, int32_t b)
{
    const Recording &r = recording;
    int64_t span = int64_t(r.beat[b + 1]) - int64_t(r.beat[b]);
    if (r.count < 1 || span < 1)
        span = std::max<int64_t>(1, record_settings_now().beat_interval);
    return int32_t(std::clamp<int64_t>(time * BEAT_UNITS / span, 0, NO_FIT));
}

} // namespace

bool analyze_rhythm()
{
    Recording &r = recording;
    Node head = r.notes;
    if (!head || !next(head))
        return false;
    const int32_t last_beat = std::max(0, r.count - 1);
    const int64_t offset = int64_t(rstart(next(head))) - int64_t(r.beat[0]);
    set_rbeatlen(head, in_beat_units(std::max<int64_t>(0, offset), 0));
    // The time before the first note is a rest when it shares the first
    // note's beat and is longer than the tolerance; otherwise a lead-in.
    // A file's grid starts with the file, so there it is a rest also when
    // the first note begins the next beat: an eighth rest before a note on
    // the second eighth beat is music, not a count-in.
    const RecordSettings &s = record_settings_now();
    const bool file_grid = r.import && !s.start_on_first_note && !s.foot_switch;
    const int32_t tolerance_units = in_beat_units(r.tolerance, 0);
    const bool rest = (file_grid || !rnewbeat(next(head))) && rbeatlen(head) > tolerance_units;
    set_rkey(head, rest ? RNOTE_REST : RNOTE_LEAD_IN);
    int32_t b = 0;
    bool asked = false;
    r.first_beat = rest ? 0 : rnewbeat(next(head)) ? std::min(1, last_beat) : 0;
    for (Node n = next(head); n; n = next(n)) {
        if (rnewbeat(n))
            b = std::min(b + 1, last_beat);
        set_rbeatlen(n, in_beat_units(rttn(n), b));
        if (asked || b < 1 || b > r.count - 2)
            continue;
        const int64_t start = rstart(n);
        if (start < int64_t(r.beat[b - 1]) || start > int64_t(r.beat[b + 1])) {
            asked = true;
            if (!really_alert("Confusion in the rhythmic analysis!  You should probably click Cancel and try again.",
                              1))
                return false;
        }
    }
    return true;
}

void build_template_list()
{
    const RecordSettings &s = record_settings_now();
    int16_t *t = recording.templates;
    int count = 0;
    auto add = [&](int16_t id) { t[count++] = id; };
    if (s.dotted) {
        for (int16_t id : {8, 9, 10, 11})
            add(id);
    } else {
        const int difference = s.smallest_division - s.beat_unit;
        add(0);
        if (difference >= 1)
            add(1);
        if (difference == 2)
            for (int16_t id = 2; id <= 7; ++id)
                add(id);
        if (s.simple_triplets)
            add(12);
        if (s.mixed_triplets) {
            add(13);
            add(14);
        }
    }
    t[count] = -1;
}

int32_t template_error(int16_t which, Node node)
{
    if (which < 0 || which >= RHYTHM_TEMPLATES)
        return NO_FIT;
    return error_of(which, beat_chords(node));
}

void fit_templates()
{
    Recording &r = recording;
    for (Node start = r.notes; start;) {
        std::vector<Chord> chords = beat_chords(start);
        // The next beat starts after this one's last node.
        Node after = next(start);
        while (after && !rnewbeat(after))
            after = next(after);
        if (!chords.empty()) {
            int16_t best = -1;
            int32_t least = NO_FIT;
            for (const int16_t *t = r.templates; *t >= 0; ++t) {
                const int32_t e = error_of(*t, chords);
                if (best < 0 || e < least) {
                    best = *t;
                    least = e;
                }
            }
            if (best >= 0) {
                const int entries = template_entries(best);
                const int k = int(chords.size());
                for (int i = 0; i < std::min(k, entries); ++i)
                    give_entry(chords[size_t(i)], rhythm_templates[best][i]);
                if (entries > 0 && k > entries) {
                    // The chord given the last entry and those after it,
                    // up to the beat's last chord, go; the last takes the
                    // last entry and their time.
                    Chord &last = chords.back();
                    int64_t ttn = rttn(last.last), units = rbeatlen(last.last);
                    bool new_beat = false;
                    for (int i = entries - 1; i < k - 1; ++i) {
                        const Chord &c = chords[size_t(i)];
                        if (c.first == r.notes) {
                            set_rkey(c.first, RNOTE_LEAD_IN);  // the head stays, as no rest
                        } else {
                            new_beat |= rnewbeat(c.first) != 0;
                            ttn += rttn(c.last);
                            units += rbeatlen(c.last);
                            unlink_chord(c);
                        }
                    }
                    if (new_beat)
                        set_rnewbeat(last.first, 1);
                    set_rttn(last.last, uint32_t(std::min<int64_t>(ttn, UINT32_MAX)));
                    set_rbeatlen(last.last, int32_t(std::min<int64_t>(units, NO_FIT)));
                    give_entry(last, rhythm_templates[best][entries - 1]);
                }
            }
        }
        start = after;
    }
}

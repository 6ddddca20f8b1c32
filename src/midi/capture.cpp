// Capture: each played key becomes an RNOTE node against the list of beat
// times. Keys struck within the tolerance of each other form a chord; a
// chord that sounds across beat lines is cut there, each further beat a
// TIEOVER node. Live times are ms of the MIDI clock, imported ones file ticks.
#include "midi/recording.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "editing/selection.h"
#include "midi/midi_output.h"
#include "midi/piano_window.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "shell/prefs.h"
#include "toolbox/globals.h"

// Turns incoming MIDI messages and beat times into a doubly linked list of RNOTE nodes, with a
// second list for pedal messages. start_recording must succeed first: it makes the beat array and
// both list heads. process_midi_input then takes one packet at a time, passing key strikes to
// add_recorded_note and releases to end_recorded_note. The newest chord stays open at the tail
// until a later event shows where it ends, when close_chord cuts it at the beat lines.
// finish_recording closes the last one, and all these steps share the state in recording.
Recording recording;

namespace {

// Foot-switch messages closer together than this, in clock units, count as one beat.
constexpr uint32_t FOOT_SWITCH_GAP = 80;

// Signed difference of two clock times, which may wrap.
int32_t since(uint32_t later, uint32_t earlier) { return int32_t(later - earlier); }

Node new_rnote(int16_t key, uint32_t start, int16_t volume)
{
    Node n = newOrlan(RNOTE, 0);
    set_rkey(n, key);
    set_rstart(n, start);
    // A tuplet of 1 is a plain value; triplets carry 3.
    set_rtupl(n, 1);
    set_rvolume(n, uint32_t(std::clamp<int>(volume, 1, 200)));
    return n;
}

void append_rnote(Node n)
{
    // The tail is not tested for NIL: the lead-in node from start_recording is there before
    // anything is appended.
    Recording &r = recording;
    set_back(n, r.notes_tail);
    set_next(n, NIL);
    set_next(r.notes_tail, n);
    r.notes_tail = n;
}

void echo(int16_t key, int volume, bool on)
{
    if (!prefs.midi_echo)
        return;
    const int mode = current_voice_synth;
    const int count = mode == PITCH_BEND ? std::max(current_voice_monochans & 15, 1) : 1;
    // The key goes in the high byte, so key 60 becomes 15360.
    const uint16_t pitch = uint16_t(key << 8);
    if (on)
        note_on(pitch, volume, mode, current_voice_channel & 15, count, midi_clock_now(), false);
    else
        note_off(pitch, mode, current_voice_channel & 15, count, midi_clock_now(), false);
}

// The last beat at or before time (0 when none).
int32_t beat_at_or_before(int64_t time, int32_t upto)
{
    // The comparison is made in 64 bits because a caller may pass a time less the tolerance, which
    // can be negative; the search then ends at beat 0.
    const Recording &r = recording;
    int32_t b = std::min(upto, r.count);
    while (b > 0 && int64_t(r.beat[b]) > time)
        --b;
    return b;
}

// The chord ending at the tail is closed by an event at time.
void close_chord(uint32_t time)
{
    Recording &r = recording;
    Node tail = r.notes_tail;
    // The tolerance pulls both ends toward a beat line: an end just after a beat does not cross
    // it, and a start just before a beat belongs to it. With beats every 1000, tolerance 50 and a
    // chord from 1000 to 2030, both come out as beat 1 and nothing is cut.
    const int32_t b1 = beat_at_or_before(int64_t(time) - r.tolerance, r.count);
    const int32_t b0 = beat_at_or_before(int64_t(r.chord_start) + r.tolerance, b1);
    set_rendchord(tail, 1);
    if (b0 != r.last_marked_beat && r.chord_first) {
        // The mark goes on the chord's first node, and only when no earlier chord has marked this
        // beat.
        set_rnewbeat(r.chord_first, 1);
        r.last_marked_beat = b0;
    }
    if (b1 <= b0) {
        set_rttn(tail, uint32_t(std::max(0, since(time, r.chord_start))));
        return;
    }
    // The struck chord keeps only the part up to the next beat line. From 1000 to 2980 with beats
    // every 1000, it gets 1000 and one TIEOVER at 2000 gets the other 980.
    set_rttn(tail, uint32_t(std::max(0, since(r.beat[b0 + 1], r.chord_start))));
    const int16_t volume = int16_t(rvolume(tail));
    for (int32_t k = b0 + 1; k <= b1; ++k) {
        Node t = new_rnote(TIEOVER, r.beat[k], volume);
        const uint32_t end = k < b1 ? r.beat[k + 1] : time;
        set_rttn(t, uint32_t(std::max(0, since(end, r.beat[k]))));
        // One TIEOVER stands for the whole chord however many keys it has, so each is a complete
        // chord by itself.
        set_rendchord(t, 1);
        set_rnewbeat(t, 1);
        append_rnote(t);
    }
    // The last TIEOVER has already marked this beat, so a new chord within it must not mark it
    // again.
    r.last_marked_beat = b1;
}

int32_t current_interval()
{
    // Never below 1, so the lead-in worked out from it has some length.
    return std::max<int32_t>(1, recording.interval ? recording.interval : record_settings_now().beat_interval);
}

} // namespace

RecordSettings &record_settings_now() { return record_settings; }

void default_record_settings(RecordSettings *s)
{
    *s = RecordSettings{};
    s->given = 1;
    s->metronome = 4;
    metronome_setting_values(s->metronome, &s->beat_unit, &s->dotted);
    s->division_offset = 1;
    // Needs the beat unit set just above: setting 4 gives unit 3, so the smallest division is 4.
    s->smallest_division = int16_t(s->beat_unit + 1);
    s->beat_interval = 1000;
    s->three_keys_rest = 1;
    s->first_channel = 0;
    s->last_channel = 15;
    s->lowest_key = 0;
    s->highest_key = 127;
}

void metronome_setting_values(int16_t setting, int16_t *unit, int16_t *dotted)
{
    static const struct {
        int16_t unit, dotted;
    } settings[6] = {{1, 0}, {2, 1}, {2, 0}, {3, 1}, {3, 0}, {4, 0}};
    const auto &s = settings[std::clamp<int>(setting, 0, 5)];
    *unit = s.unit;
    *dotted = s.dotted;
}

bool start_recording(bool import, uint32_t start_time)
{
    // The old lists and beat array must go before the reset below, which would lose the pointers
    // to them.
    free_recording();
    Recording &r = recording;
    r = Recording{};
    // Beats are stored up to index MAX_BEATS itself, so the array needs more than MAX_BEATS
    // entries. When this fails, beat stays null and the later steps do nothing.
    r.beat = new (std::nothrow) uint32_t[MAX_BEATS + 2]();
    if (!r.beat) {
        report_error(2, "Not enough memory to record.");
        return false;
    }
    r.import = import;
    r.notes = r.notes_tail = new_rnote(RNOTE_LEAD_IN, start_time, 1);
    r.midi = r.midi_tail = newOrlan(MIDI, 0);
    r.beat[0] = import ? 0 : start_time;
    r.last_event_time = r.beat[0];
    r.chord_start = r.beat[0];
    r.chord_first = r.notes;
    r.tolerance = 50;
    r.tolerance_percent = insertion_point ? xval(PARAM_MAX_ARPEGGIATION, insertion_point, nullptr)->i : 33;
    r.templates[0] = -1;
    // Drops any packet still waiting and ends a half-read system-exclusive message.
    process_midi_input(false, import);
    return true;
}

void free_recording()
{
    // Everything freed is also cleared, so a second call does no harm.
    Recording &r = recording;
    delete[] r.beat;
    r.beat = nullptr;
    if (r.notes)
        destroy_Orlan_list(r.notes);
    if (r.midi)
        destroy_Orlan_list(r.midi);
    r.notes = r.notes_tail = r.midi = r.midi_tail = NIL;
    r.chord_first = NIL;
    r.count = 0;
}

int32_t beat_tolerance(int32_t interval)
{
    const RecordSettings &s = record_settings_now();
    const int difference = s.smallest_division - s.beat_unit;
    int d;
    if (s.dotted)
        d = difference == 1 ? 3 : 1;
    else if (difference == 2)
        d = 4;
    else if (s.simple_triplets || s.mixed_triplets)
        d = 3;
    else
        d = difference == 1 ? 2 : 1;
    // The tolerance is a percentage of the smallest part of a beat. An interval of 1000 split in 2
    // at 33 percent gives 165; split in 3 it gives 109.
    return int32_t(int64_t(interval) / d * recording.tolerance_percent / 100);
}

void add_metronome_beat(uint32_t time, bool import)
{
    Recording &r = recording;
    if (!r.beat)
        return;
    const int32_t interval = since(time, r.beat[r.count]);
    if (interval > 0)
        r.tolerance = beat_tolerance(interval);
    // Moves the current beat instead of adding one, so waiting before the first key does not fill
    // the array.
    if (!r.recorded && !import) {
        // The grid follows the metronome until the first note.
        r.beat[r.count] = time;
        r.last_event_time = time;
        r.chord_start = time;
        return;
    }
    // A beat at the time of the last one (two foot-switch beats in one
    // millisecond) would be a beat of no length: it is the same beat.
    if (interval <= 0)
        return;
    if (r.count < MAX_BEATS)
        r.beat[++r.count] = time;
}

void add_recorded_note(uint32_t previous, uint32_t time, int16_t key, int16_t volume, bool import)
{
    Recording &r = recording;
    const RecordSettings &s = record_settings_now();
    if (!r.recorded) {
        if (key == FINAL_NOTE)
            return;
        set_rendchord(r.notes, 1);
        if (s.start_on_first_note) {
            // The first key falls on a beat: the current beat is put one interval before it. A key
            // at 5000 with interval 1000 moves that beat to 4000 and makes the lead-in 1000 long.
            const int32_t interval = current_interval();
            r.beat[r.count] = time - uint32_t(interval);
            set_rttn(r.notes, uint32_t(interval));
            if (!import)
                metronome_on_off(uint32_t(interval), time);
        } else {
            set_rttn(r.notes, uint32_t(std::max(0, since(time, r.beat[0]))));
        }
    } else if (!rendchord(r.notes_tail)) {
        if (r.chord_first == r.notes_tail)
            r.chord_start = previous;
        // Measured from the chord's first key, not from key to key: with tolerance 165, keys at 0,
        // 100 and 200 make a chord of two and then a new one.
        if (since(time, r.chord_start) > r.tolerance || key == FINAL_NOTE)
            close_chord(time);
        else
            set_rttn(r.notes_tail, 0);
    }
    if (key == FINAL_NOTE)
        return;
    Node n = new_rnote(key, time, volume);
    // Must be read before the append, which moves the tail to the new node.
    const bool starts_chord = rendchord(r.notes_tail) != 0;
    append_rnote(n);
    if (starts_chord) {
        r.chord_start = time;
        r.chord_first = n;
    }
    r.recorded = true;
}

bool end_recorded_note(uint32_t time, int16_t key)
{
    bool latest = true;  // still within the chord played last
    // Searches from the newest node back, so a repeated key ends its latest strike. The result is
    // true only if that strike lies in the last chord.
    for (Node n = recording.notes_tail; n && n != recording.notes; n = back(n)) {
        if (rkey(n) == key) {
            // A recorded length is at least 1, so zero means still held and a second release
            // changes nothing.
            if (!rsounding(n))
                set_rsounding(n, uint32_t(std::max(1, since(time, rstart(n)))));
            return latest;
        }
        if (n == recording.chord_first)
            latest = false;
    }
    return false;
}

void add_recorded_midi(const uint8_t *bytes, int16_t count, uint32_t time)
{
    Recording &r = recording;
    Node m = newOrlan(MIDI, 0);
    const int16_t c = std::clamp<int16_t>(count, 0, 3);
    for (int i = 0; i < c; ++i)
        set_xmidi(m, i, bytes[i]);
    set_xmidibytes(m, uint32_t(c));
    set_xmiditime(m, int32_t(time));
    set_back(m, r.midi_tail);
    set_next(r.midi_tail, m);
    r.midi_tail = m;
}

void finish_recording(uint32_t time, bool import)
{
    Recording &r = recording;
    if (!r.beat)
        return;
    // Gives the last beat an end, unless the array is full or the time is not later than that
    // beat.
    if (r.count < MAX_BEATS && since(time, r.beat[r.count]) > 0)
        r.beat[++r.count] = time;
    if (!r.recorded)
        return;
    // The last chord lasts to the beat after the last key release; keys
    // still held, or a release before the chord began, last to the end.
    int32_t close_beat = r.released ? std::min(r.last_release_beat + 1, r.count) : r.count;
    // That beat may come too soon after the chord began to give it a length. The first beat beyond
    // the tolerance is used instead, or the last beat when there is none.
    if (since(r.beat[close_beat], r.chord_start) <= r.tolerance) {
        close_beat = r.count;
        for (int32_t b = 0; b <= r.count; ++b)
            if (since(r.beat[b], r.chord_start) > r.tolerance) {
                close_beat = b;
                break;
            }
    }
    uint32_t close = r.beat[close_beat];
    // Without any later beat the chord still gets a positive length, just over the tolerance.
    if (since(close, r.chord_start) <= 0)
        close = r.chord_start + uint32_t(std::max(1, r.tolerance + 1));
    add_recorded_note(r.last_event_time, close, FINAL_NOTE, 0, import);
}

bool process_midi_input(bool active, bool import)
{
    Recording &r = recording;
    MIDIPacket &packet = G->midiInPacket;
    if (!active) {
        r.sysex_continuation = false;
        packet.len = 0;
        return true;
    }
    // A length above 6 includes six bytes ahead of the data: 9 means 3 data bytes, while 3 is
    // taken as it is.
    const int length = packet.len > 6 ? packet.len - 6 : packet.len;
    const int count = std::clamp(length, 0, int(sizeof packet.data));
    // An imported message counts only its data bytes: the three bytes are
    // read whatever the count says.
    uint8_t bytes[3] = {packet.data[0], packet.data[1], packet.data[2]};
    const uint32_t time = packet.tStamp;
    packet.len = 0;
    if (count == 0 || !r.beat)
        return !r.cancelled;
    const RecordSettings &s = record_settings_now();
    // System-exclusive data is skipped up to its closing byte.
    if (r.sysex_continuation || bytes[0] == 0xF0 || bytes[0] == 0xF7) {
        // The count is at least 1 here, so the index is valid. Packets go on being skipped until
        // one ends in 0xF7.
        r.sysex_continuation = packet.data[count - 1] != 0xF7;
        return !r.cancelled;
    }
    if (!import && s.display_midi_data)
        for (int i = 0; i < std::min(count, 3); ++i)
            display_midi_data(bytes[i]);
    const uint8_t status = bytes[0] & 0xF0;
    if (status != 0x80 && status != 0x90) {
        // Controller 64 is the sustain pedal.
        if (status == 0xB0 && bytes[1] == 64 && s.retain_velocities)
            add_recorded_midi(bytes, 3, time);
        if (status == 0xB0 && s.foot_switch && bytes[1] >= 64 && bytes[1] <= 95 && bytes[2] == 127) {
            if (!r.foot_beat_seen || since(time, r.last_foot_beat) >= int32_t(FOOT_SWITCH_GAP)) {
                r.foot_beat_seen = true;
                r.last_foot_beat = time;
                add_metronome_beat(time, import);
                if (!import)
                    metronome_indicator(true);
            }
        }
        return !r.cancelled;
    }
    const int16_t key = int16_t(std::clamp(bytes[1] + piano.octave_shift, 0, 127));
    if (key < s.lowest_key || key > s.highest_key)
        return !r.cancelled;
    // In MIDI a note-on with velocity 0 is a release.
    if (status == 0x80 || bytes[2] == 0) {
        if (!import)
            echo(key, 0, false);
        // Letting go of a key of an earlier chord, held over legato into
        // this one, leaves no rest.
        if (end_recorded_note(time, key)) {
            r.last_release_beat = r.count;
            r.released = true;
        }
        return !r.cancelled;
    }
    // Velocities 1 to 127 are spread over volumes 1 to 200: 64 becomes 100 and 127 becomes 200.
    const int16_t volume = s.retain_velocities ? int16_t(std::clamp(bytes[2] * 200 / 127, 1, 200))
                                               : int16_t(std::clamp<int>(int(xvolume(template_note)), 1, 200));
    if (!import)
        echo(key, volume_to_velocity(volume), true);
    // With all let go, a rest starts at the beat after the release, but only if nearly a whole
    // interval passes before the new key. With that beat at 2000, interval 1000 and tolerance 165,
    // a key at 2900 leaves a rest and one at 2500 does not; the earlier chord then lasts up to the
    // key.
    if (r.recorded && r.released && r.count > r.last_release_beat) {
        const uint32_t rest_at = r.beat[r.last_release_beat + 1];
        if (since(time, rest_at) > current_interval() - r.tolerance) {
            add_recorded_note(r.last_event_time, rest_at, RNOTE_REST, volume, import);
            // The rest is now the open chord, so the next call must see its start as the previous
            // event.
            r.last_event_time = rest_at;
        }
    }
    // In an import the time from the first beat to the first key is entered as a rest, not left to
    // the lead-in.
    if (import && !r.recorded && r.count > 0) {
        add_recorded_note(r.last_event_time, r.beat[0], RNOTE_REST, volume, import);
        r.last_event_time = r.beat[0];
    }
    add_recorded_note(r.last_event_time, time, key, volume, import);
    r.last_event_time = time;
    // A held key prevents rests until a release in the newest chord sets this again.
    r.released = false;
    return !r.cancelled;
}

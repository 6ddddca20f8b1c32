// Starting, polling and ending playback: the walk over the voices in time
// order. Live, events are queued for the wall time at which the clock
// reached their tick plus a fixed latency, so a poll may come late by up to
// that much without being heard; the file pass writes them with tick times.
#include "midi/playback.h"

#include <algorithm>
#include <cmath>

#include "midi/midi_output.h"
#include "midi/param_anno.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/navigation.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "params/param_numbers.h"
#include "shell/event_loop.h"
#include "shell/shell_services.h"
#include "shell/startup.h"

PlaybackState playback;

namespace {

PlaybackClock clock_source = nullptr;

// The previous playback's stop-all must have run before a new one starts;
// the queue only empties while the task runs, so the wait is bounded.
constexpr int QUEUE_DRAIN_LIMIT_MS = 3000;

int16_t dynamic_volume(uint16_t code)
{
    return code < DYNAMIC_INDEXES ? dynamic_volume_levels(dynamic_level_of_index[code]) : 0;
}

Node voice_vinfo(int v)
{
    Node head = piece_start[v];
    Node n = head ? next(head) : NIL;
    return n && raw_kind(n) == VINFO ? n : NIL;
}

// Turns a tick into the wall time at which it is to sound. With wall_ref 10000, clock 500, a rate
// of 2 ticks a millisecond and t 480, the tick passed 10 ms ago, so the result is 9990 plus the
// latency. At a steady rate a late poll moves clock and wall_ref together and does not shift the
// result.
uint32_t wall_time_of(int64_t t)
{
    return clamp_time(double(playback.wall_ref) + MIDI_LATENCY_MS - (playback.clock - double(t)) / playback.rate);
}

void set_rate()
{
    playback.rate = tempo_to_rate(playback.tempo, playback.unit, playback.dots, playback.speed);
}

// One TPARAM met by the walk of voice v at tick t (wall time w).
void play_annotation(int v, Node anno, int64_t t, uint32_t w, bool to_file)
{
    PlaybackVoice &pv = playback.voice[v];
    int16_t cls = is_param_anno(anno);
    uint8_t message[MAXRAWMIDI] = {};
    int16_t length = 0;
    int32_t offset = 0;
    if (cls == ANNO_PLAIN || cls == ANNO_PARAM || !pv.hear) {
        int16_t pedal = pedal_mark_kind(anno, anno);
        if (pedal) {
            // A control change on the voice's channel: controller 64 is the sustain pedal, 127
            // pressed and 0 released.
            message[0] = uint8_t(0xB0 + (pv.channel & 15));
            message[1] = 64;
            message[2] = pedal == PARAM_PEDAL_MARKING_PED ? 127 : 0;
            length = 3;
        } else if (playback.repeated_pass) {
            // On a repeated pass a mark with two dynamics shifts the voice by the difference of
            // their volumes: levels of 80 then 60 give -20, which play_note adds to the note's own
            // volume. A mark with one dynamic clears the shift.
            int16_t second = -1;
            uint16_t first = dynamic_index_of_text(anno, anno, &second);
            if (first != 0xFFFF)
                pv.dynamics_offset = int16_t(second >= 0 ? dynamic_volume(uint16_t(second)) - dynamic_volume(first) : 0);
        }
    } else {
        length = parse_midi_anno(anno, &pv.channel, message, &offset, pv.remap);
    }
    if (length < 1) {
        if (read_tempo_mark(anno, anno, &playback.tempo, &playback.unit, &playback.dots)) {
            set_rate();
            // last_rate starts at 0, so the first tempo mark of a file pass is written; later ones
            // are written only when they change the rate.
            if (to_file && playback.rate != playback.last_rate) {
                write_midi_tempo(playback.rate);
                playback.last_rate = playback.rate;
            }
        } else if (to_file) {
            write_midi_text(anno);
        }
        return;
    }
    // Live, 1 ms ahead of a note at the same tick.
    uint32_t when = to_file ? clamp_time(double(t)) : clamp_time(w + offset / playback.rate - 1);
    // A voice spread over several channels gets the message on each: with a count of 3 on channel
    // 0, a pedal mark goes out as 0xB0, 0xB1 and 0xB2.
    for (int c = 0; c < std::max<int>(pv.count, 1); ++c) {
        playback_send(message, length, when, to_file);
        if (cls != ANNO_MIDI)
            ++message[0];
    }
}

// The untimed nodes after voice v's cursor up to its next note, then the
// note itself.
void walk_voice(int v, int64_t t, uint32_t w, bool to_file)
{
    PlaybackVoice &pv = playback.voice[v];
    Node note = NIL;
    // Annotations ahead of a note take effect at that note's tick. Those after the last note are
    // still met before the voice is marked finished.
    for (Node n = next(pv.cursor); n; n = next(n)) {
        int k = kind(n);
        if (k == NOTE) {
            note = n;
            break;
        }
        if (k == TPARAM && !xadjacent(n))
            play_annotation(v, n, t, w, to_file);
        else if (k == TIMESIG && to_file && v == playback.leading)
            write_midi_time_signature(n);
    }
    if (!note) {
        pv.next_time = VOICE_FINISHED;
        return;
    }
    // Until a start note is reached the voices are walked without sounding notes, though their
    // annotations still act. The flag is cleared before the test below, so the start note itself
    // sounds.
    if (playback.starting && note == pv.start_note)
        playback.starting = false;
    pv.cursor = note;
    if (!xrest(note) && pv.hear && !playback.starting) {
        int key = (xpitch(note) >> 8) & 127;
        int remap = pv.remap[key];
        int64_t tick_end = t + xlength(note);
        uint32_t end = to_file ? clamp_time(double(tick_end)) : clamp_time(w + xlength(note) / playback.rate);
        play_note(note, v, remap, to_file ? clamp_time(double(t)) : w, end, clamp_time(double(tick_end)), to_file);
    }
    // A time value of 0 leaves the voice due at the same tick, and play_music's inner loop then
    // takes its next note at once. The cap keeps a very late note from being read as a finished
    // voice.
    pv.next_time = std::min<int64_t>(pv.next_time + std::max<int32_t>(xttn(note), 0), VOICE_FINISHED - 1);
}

int64_t smallest_sounding_end()
{
    int64_t end = INT64_MAX;
    for (int i = 0; i < playback.sounding_count; ++i)
        end = std::min(end, playback.sounding[i].end);
    return end;
}

// The voices' start notes: the note at the insertion point's time in each.
void find_start_notes()
{
    Node at = insertion_point;
    for (int v = 0; v < playback.voices; ++v)
        playback.voice[v].start_note = NIL;
    if (!at)
        return;
    nodes_at_system(system_number(at, 0), 0);
    nodes_at_time(find_time_in_system(at), 0, 0);
    for (int v = 0; v < playback.voices; ++v)
        playback.voice[v].start_note = time_nodes[v];
}

} // namespace

void set_playback_clock(PlaybackClock clock) { clock_source = clock; }

uint32_t playback_now() { return clock_source ? clock_source() : midi_clock_now(); }

int16_t is_hearing() { return playback.playing ? 1 : 0; }

uint32_t clamp_time(double t)
{
    // Written this way round, the test also turns a NaN into 0. The upper bound is checked before
    // the cast because converting a double outside uint32_t's range is undefined.
    if (!(t > 0))
        return 0;
    return t >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(t);
}

void playback_send(const uint8_t *bytes, int count, uint32_t time, bool to_file)
{
    if (to_file)
        send_midi_data(bytes, count, time, true);
    else
        send_midi_data_in_future(bytes, count, time);
}

void hear(bool to_file)
{
    if (!to_file && !midi_driver_flags.services) {
        report_error(2, "Sorry, your computer has no MIDI capabilities, so you cannot use Hear.");
        return;
    }
    playback.voices = int16_t(std::clamp<int>(voice_count, 0, MAX_VOICES));
    for (int v = 0; v < playback.voices; ++v) {
        PlaybackVoice &pv = playback.voice[v];
        Node vi = voice_vinfo(v);
        pv.mode = vi ? int16_t(xmidisynth(vi)) : int16_t(PITCH_STANDARD);
        pv.channel = vi ? int16_t(xmidichan(vi) & 15) : 0;
        pv.count = pv.mode == PITCH_BEND && vi ? int16_t(std::max(xmonochans(vi) & 15, 1)) : 1;
        pv.hear = 1;
    }
    if (to_file) {
        playback.speed = 1.0;
        playback.skip_repeats = false;
    } else if (!hear_dialog(&playback.speed, &playback.skip_repeats)) {
        return;
    }
    // The dialog may have covered part of the page.
    update_music_window();
    // Ends as the last voice that is heard, or -1 with none. Repeats and the file's time
    // signatures are taken from that voice.
    playback.leading = -1;
    for (int v = 0; v < playback.voices; ++v) {
        PlaybackVoice &pv = playback.voice[v];
        pv.cursor = piece_start[v];
        pv.next_time = pv.cursor ? 0 : VOICE_FINISHED;
        pv.bend_end = 0;
        pv.dynamics_offset = 0;
        std::fill(std::begin(pv.remap), std::end(pv.remap), int8_t(0));
        pv.start_note = NIL;
        if (pv.hear)
            playback.leading = int16_t(v);
    }
    playback.repeated_pass = false;
    if (playback.leading >= 0)
        for (Node n = piece_start[playback.leading]; n; n = next(n))
            if (raw_kind(n) == BAR)
                set_xhear_count(n, 0);
    playback.tempo = DEFAULT_TEMPO;
    playback.unit = DEFAULT_TEMPO_UNIT;
    playback.dots = 0;
    set_rate();
    playback.last_rate = 0;
    playback.live = !to_file;
    playback.clock = 0;
    playback.sounding_count = 0;
    playback.starting = false;
    // A file pass runs to its end within this one call. Live, play_music returns as soon as the
    // next tick lies ahead and has to be called again to go on.
    if (to_file) {
        playback.wall_ref = 0;
        play_music(0, 1);
        return;
    }
    find_start_notes();
    drain_future_queue(QUEUE_DRAIN_LIMIT_MS);
    prime_midi_task();
    // Read after the drain, so that time spent waiting for the queue does not count as music
    // already played.
    playback.wall_ref = playback_now();
    playback.playing = true;
    bool any_start = false;
    for (int v = 0; v < playback.voices; ++v)
        any_start |= playback.voice[v].start_note != NIL;
    play_music(any_start ? 1 : 0, 0);
}

uint32_t play_music(int16_t starting, int16_t to_file)
{
    if (!playback.playing && !to_file)
        return 0;
    if (starting)
        playback.starting = true;
    if (!to_file) {
        uint32_t now = playback_now();
        // The signed 32-bit difference stays right when the clock wraps: from 0xFFFFFFFB to 5 it
        // is 10. The time since the last poll is turned into ticks at the present rate.
        playback.clock += double(int32_t(now - playback.wall_ref)) * playback.rate;
        playback.wall_ref = now;
    }
    for (;;) {
        int64_t t = VOICE_FINISHED;
        for (int v = 0; v < playback.voices; ++v)
            t = std::min(t, playback.voice[v].next_time);
        if (t >= VOICE_FINISHED) {
            // Every voice is done; the notes still sounding stop as their
            // ends come: live on later polls, in a file pass at once.
            if (!playback.sounding_count)
                break;
            // Jumping to the nearest end lets each round of a file pass stop at least one note, so
            // the loop runs out.
            if (to_file)
                playback.clock = double(t = smallest_sounding_end());
            else
                t = int64_t(playback.clock);
            uint32_t w = to_file ? 0 : wall_time_of(t);
            stop_due_notes(t, w, 0, to_file);
            stop_due_notes(t, w, 1, to_file);
            if (!to_file && playback.sounding_count)
                return 1;
            continue;
        }
        // While starting, ticks in the future do not wait: the walk rushes to the start note and
        // sets the clock to each tick it passes, so real time goes on from there.
        if (!to_file && !playback.starting && double(t) > playback.clock)
            return 1;
        if (playback.starting || to_file)
            playback.clock = double(t);
        if (playback.leading >= 0 && playback.voice[playback.leading].next_time == t && !playback.skip_repeats &&
            !playback.starting)
            follow_repeats();
        uint32_t w = to_file ? 0 : wall_time_of(t);
        // Notes that end here for good stop before the new ones start, so a repeated pitch is not
        // cut off by its predecessor's end. Tied and bent notes stay listed for play_note to
        // continue.
        stop_due_notes(t, w, 0, to_file);
        for (int v = 0; v < playback.voices; ++v)
            while (playback.voice[v].next_time == t)
                walk_voice(v, t, w, to_file);
        // A continuing note still due now was not taken up by a note at this tick, so it stops
        // too.
        stop_due_notes(t, w, 1, to_file);
    }
    stop_hearing(0);
    return 1;
}

void stop_hearing(int16_t reset_speed)
{
    if (reset_speed)
        playback.speed = 1.0;
    if (playback.playing) {
        // Note starts are queued up to the latency ahead of now, so the stop is queued that far
        // ahead as well instead of cutting them off.
        if (playback.live)
            stop_all_notes_in_future(playback_now() + MIDI_LATENCY_MS);
        else
            all_notes_off(NOTES_OFF_NOW);
    }
    playback.playing = false;
}

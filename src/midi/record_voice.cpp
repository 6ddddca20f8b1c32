// Record and the import step of Import MIDI: the pass from the dialog
// through capture to the entered notes, the recording metronome and the
// two capture loops.
#include "midi/recording.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "editing/field_assignment.h"
#include "editing/selection.h"
#include "midi/midi_file.h"
#include "midi/midi_output.h"
#include "midi/midi_services.h"
#include "model/cursors.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/prefs.h"
#include "shell/startup.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"

namespace {

constexpr uint32_t INDICATOR_MS = 80;
constexpr int32_t BEAT_WARNING = 9998;

bool any_midi_driver()
{
    return midi_driver_flags.services || midi_driver_flags.driver2 || midi_driver_flags.device3;
}

// Ties, slurs and the other one-shot marks would go on every recorded note.
void plain_template()
{
    set_xtie(template_note, 0);
    set_xslur(template_note, 0);
    set_xgliss(template_note, 0);
    set_xparen(template_note, 0);
    set_xtupl(template_note, 1);
    set_xintimeof(template_note, 4);
}

// Nothing to do: let a test's driver act, else wait a moment.
void idle_moment()
{
    if (modal_idle_hook)
        modal_idle_hook();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Runs the dialog's events until it closes; true unless cancelled.
bool dialog_loop(bool live)
{
    Recording &r = recording;
    const RecordSettings &s = record_settings_now();
    while (!r.finished && !r.cancelled) {
        bool busy = false;
        if (live) {
            // The timer task keeps the beat when the toolbox wakes nobody.
            if (const uint32_t due = metronome_next_beat(); due && int32_t(midi_clock_now() - due) >= 0) {
                metronome_on_off(uint32_t(std::max(1, r.interval)), 0);
                metronome_wakeup(due, 0);
            }
            const bool waiting_first = s.start_on_first_note && !r.recorded;
            if (r.beat_happened && !s.foot_switch && !waiting_first) {
                metronome_indicator(true);
                r.beat_happened = false;
                busy = true;
            }
            if (r.indicator && int32_t(midi_clock_now() - r.last_beat_time) >= int32_t(INDICATOR_MS))
                metronome_indicator(false);
        }
        EventRecord event;
        busy |= GetNextEvent(everyEvent, &event) != 0;
        if (r.finished || r.cancelled)
            break;
        if (live)
            while (midi_input_waiting()) {
                busy = true;
                if (!process_midi_input(true, false)) {
                    r.cancelled = true;
                    break;
                }
                MIDIPoll(0, 0);
            }
        if (!busy)
            idle_moment();
    }
    return !r.cancelled;
}

} // namespace

void metronome_wakeup(uint32_t time, uint32_t)
{
    Recording &r = recording;
    if (!recording_running || !r.beat || r.import)
        return;
    const RecordSettings &s = record_settings_now();
    if (s.foot_switch || (s.start_on_first_note && !r.recorded))
        return;
    add_metronome_beat(time, false);
    r.beat_happened = true;
}

void metronome_click(bool on)
{
    const int mode = current_voice_synth;
    const int count = mode == PITCH_BEND ? std::max(current_voice_monochans & 15, 1) : 1;
    if (on)
        note_on(prefs.metropitch, 96, mode, prefs.metrochan & 15, count, midi_clock_now(), false);
    else
        note_off(prefs.metropitch, mode, prefs.metrochan & 15, count, midi_clock_now(), false);
}

bool metronome_indicator(bool on)
{
    Recording &r = recording;
    const bool was = r.indicator;
    if (on && r.count >= BEAT_WARNING && !r.cancelled) {
        report_error(2, "Too many metronome beats in recording!");
        r.cancelled = true;
    }
    if (on == was)
        return was;
    r.indicator = on;
    if (on)
        r.last_beat_time = midi_clock_now();
    draw_metronome_indicator(on);
    if (!record_settings_now().silent)
        metronome_click(on);
    return was;
}

int32_t record_loop()
{
    const RecordSettings &s = record_settings_now();
    Recording &r = recording;
    r.interval = std::max<int32_t>(1, s.beat_interval);
    if (!s.foot_switch && !s.start_on_first_note)
        metronome_on_off(uint32_t(r.interval), midi_clock_now());
    const bool ok = dialog_loop(true);
    metronome_on_off(0, 0);
    metronome_indicator(false);
    return ok ? 1 : 0;
}

namespace {

// The chosen track's events into the recording, with the beats of the grid.
int16_t read_import_track()
{
    Recording &r = recording;
    const RecordSettings &s = record_settings_now();
    const uint32_t length = find_midi_track(s.track);
    if (!length)
        return 0;
    set_midi_bytes_left(int32_t(std::min<uint32_t>(length, INT32_MAX)));
    uint32_t next_beat = uint32_t(r.interval);
    bool anchored = false;
    for (bool reset = true; read_midi_event(reset); reset = false) {
        const uint32_t time = G->midiInPacket.tStamp;
        const bool waiting_first = s.start_on_first_note && !r.recorded;
        if (!s.foot_switch && !waiting_first)
            while (int32_t(time - next_beat) > 0) {
                if (r.count >= BEAT_WARNING) {
                    report_error(2, "Too many metronome beats!");
                    return 0;
                }
                add_metronome_beat(next_beat, true);
                next_beat += uint32_t(r.interval);
            }
        process_midi_input(true, true);
        // The grid starts at the first note when it waited for it.
        if (s.start_on_first_note && r.recorded && !anchored) {
            anchored = true;
            next_beat = time;
        }
    }
    finish_recording(next_beat, true);
    return 1;
}

} // namespace

int16_t import_loop()
{
    Recording &r = recording;
    if (!dialog_loop(false))
        return 0;
    const RecordSettings &s = record_settings_now();
    int64_t interval = midi_file_header().division;
    if (s.dotted)
        interval = interval * 3 / 2;
    if (s.beat_unit > 3)
        interval >>= s.beat_unit - 3;
    else
        interval <<= 3 - s.beat_unit;
    // A small division shifted down would give beats of no length.
    r.interval = int32_t(std::clamp<int64_t>(interval, 1, INT32_MAX / 4));
    // The tolerance until the first beat is counted: a part of that beat in
    // the file's ticks, not the milliseconds of a live start, which at a
    // small division would be more than a beat.
    r.tolerance = beat_tolerance(r.interval);
    // A long file takes a while to read: the watch says so. Its own
    // identity comes back, not the one an alert on the way saved.
    const int16_t before = current_cursor;
    set_cursor(WATCH_CURSOR);
    const int16_t read = read_import_track();
    set_cursor(before);
    return read;
}

int16_t transcribe_recording()
{
    Recording &r = recording;
    save_cursor();
    set_cursor(WATCH_CURSOR);
    int16_t result = 0;
    if (analyze_rhythm()) {
        build_template_list();
        fit_templates();
        uint8_t saved[sizeof node_addr(template_note)->rec];
        std::memcpy(saved, rec(template_note), sizeof saved);
        // One Undo takes back the whole recording.
        start_undo_group(1);
        const Node mark = undo_list_tail[undo_list_index];
        result = build_recorded_notes();
        if (r.midi && next(r.midi) && result)
            retain_velocities();
        join_undo_groups_after(mark);
        std::memcpy(rec(template_note), saved, sizeof saved);
    }
    restore_cursor();
    return result;
}

int16_t record_voice(bool import)
{
    if (!insertion_point)
        return 0;
    if (!import && !any_midi_driver()) {
        report_error(2, "Sorry, your computer has no MIDI capabilities, so you cannot use Record.");
        return 0;
    }
    plain_template();
    if (!start_recording(import, import ? 0 : midi_clock_now()))
        return 0;
    recording_running = 1;
    open_recimp_dialog(import);
    // Without its dialog the pass could never be ended.
    const bool captured = recimp_dialog() && (import ? import_loop() != 0 : record_loop() != 0);
    close_recimp_dialog();
    int16_t result = 0;
    if (captured && !recording.cancelled)
        result = transcribe_recording();
    recording_running = 0;
    free_recording();
    // The buttons were drawn dead while the pass ran, and the insertion
    // point after the new notes only flashes once the page is formatted:
    // the page first, then the buttons for the flashing note.
    place_waiting_insertion_point();
    draw_piano_window();
    return result;
}

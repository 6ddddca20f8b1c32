// Transcribing a recording: 2,000 beats of four sixteenths each (8,000
// notes), captured message by message and fitted to the rhythm templates,
// the chords handed to an entry that only counts them.
#include <benchmark/benchmark.h>

#include "bench_voice.h"
#include "offscreen_app.h"

#include "editing/played_keys.h"
#include "midi/piano_window.h"
#include "midi/recording.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "toolbox/globals.h"

namespace {

int64_t chords = 0;
Node count_chord(PlayedKey *, int16_t, int16_t, int16_t)
{
    ++chords;
    return template_note;
}

void message(uint32_t time, uint8_t status, uint8_t key, uint8_t velocity)
{
    MIDIPacket &p = G->midiInPacket;
    p.tStamp = time;
    p.len = 2;
    p.data[0] = status;
    p.data[1] = key;
    p.data[2] = velocity;
    process_midi_input(true, true);
}

void BM_TranscribeRecording(benchmark::State &state)
{
    offscreen_app();  // the watch cursor
    VornMemory_Init();
    build_quarter_note_piece(1, 1); // the piece a recording goes into
    default_record_settings(&record_settings);
    record_settings.division_offset = 2;
    record_settings.smallest_division = int16_t(record_settings.beat_unit + 2);
    enter_played_chord = count_chord;
    const int beats = int(state.range(0));
    for (auto _ : state) {
        // Reset in each iteration, so the counter reports the chords of the last run and not a sum
        // over the runs.
        chords = 0;
        start_recording(true, 0);
        recording.interval = 480;
        uint32_t next_beat = 480;
        for (int b = 0; b < beats; ++b)
            for (int i = 0; i < 4; ++i) {
                // The third sixteenth of each beat comes 7 ticks late, so the timing is not
                // perfectly even: in beat 1 it starts at 480 + 240 + 7 = 727. Its release at 827
                // still comes before the next note at 840.
                const uint32_t t = uint32_t(b * 480 + i * 120 + (i == 2 ? 7 : 0));
                // Beats are added only once a note starts after them. The beat at 480 therefore
                // goes in after the note that starts at 480, just before the one at 600.
                while (next_beat < t) {
                    add_metronome_beat(next_beat, true);
                    next_beat += 480;
                }
                const uint8_t key = uint8_t(48 + (b + i) % 36);
                message(t, 0x90, key, 90);
                message(t + 100, 0x80, key, 0);
            }
        // By now next_beat is the end of the last beat: with 2,000 beats the last note starts at
        // 959,880 and next_beat stands at 960,000.
        finish_recording(next_beat, true);
        transcribe_recording();
        free_recording();
    }
    state.counters["chords"] = double(chords);
    enter_played_chord = add_played_notes;
    VornMemory_Shutdown();
}
BENCHMARK(BM_TranscribeRecording)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

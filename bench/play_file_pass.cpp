// The playback engine's file pass over a 500-measure piece of 16 voices,
// four quarter notes a measure with a bar line after each measure (the
// whole of a MIDI-file export but the writing). Target: under 100 ms.
#include "bench_voice.h"
#include "midi/midi_output.h"
#include "midi/playback.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int VOICES = 16, MEASURES = 500, QUARTER = 16384;

void build_piece()
{
    voice_count = VOICES;
    for (int v = 0; v < VOICES; ++v) {
        Node tail = start_bench_voice(v);
        for (int m = 0; m < MEASURES; ++m) {
            for (int q = 0; q < 4; ++q) {
                tail = append(tail, NOTE);
                set_xpitch(tail, uint32_t((48 + v * 2 + q) << 8));
                set_xvolume(tail, 100);
                set_xlength(tail, QUARTER * 9 / 10);
                set_xttn(tail, QUARTER);
                set_xendvcd(tail, 1);
            }
            tail = append(tail, BAR);
        }
        Node end = append(tail, ENDSYST);
        set_xendpiece(end, 1);
    }
}

void BM_FilePass(benchmark::State &state)
{
    build_piece();
    for (auto _ : state) {
        all_notes_off(NOTES_OFF_FILE);
        hear(true);
    }
}

} // namespace

BENCHMARK(BM_FilePass)->Unit(benchmark::kMillisecond);

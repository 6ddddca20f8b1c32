// The playback engine's file pass over a 500-measure piece of 16 voices,
// four quarter notes a measure with a bar line after each measure (the
// whole of a MIDI-file export but the writing). Target: under 100 ms.
#include "bench_voice.h"
#include "midi/midi_output.h"
#include "midi/playback.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int VOICES = 16, MEASURES = 500;

void build_piece()
{
    VornMemory_Shutdown();
    VornMemory_Init();
    build_quarter_note_piece(VOICES, MEASURES);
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

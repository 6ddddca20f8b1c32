// The measures of rests of a new piece: 900 measures of 3/4 in each of 64
// voices, with bar lines, a new system every four measures and a new page
// every six systems, every node inserted with undo.
#include <benchmark/benchmark.h>

#include "bench_voice.h"

#include "documents/header.h"
#include "editing/measures.h"
#include "model/undo.h"

namespace {

void empty_voices(int voices)
{
    static bool pool_ready = false;
    if (pool_ready) {
        forget_undo(1);
        VornMemory_Shutdown();
    }
    VornMemory_Init();
    pool_ready = true;
    header_defaults();
    current_context = 1;
    voice_count = int16_t(voices);
    for (int v = 0; v < voices; ++v) {
        Node tail = append(append(append(start_bench_voice(v), CLEF), KEYSIG), TIMESIG);
        set_xbpm(tail, 3);
        set_xbeat(tail, 4);
        set_xendpiece(append(tail, ENDSYST), 1);
    }
}

void BM_MakeMeasures(benchmark::State &state)
{
    MeasureRequest request;
    request.new_piece = 1;
    request.grand_staff = 1;
    request.count = int16_t(state.range(0));
    request.beats = 3;
    request.beat_value = 4;
    request.per_system = 4;
    request.per_page = 6;
    for (auto _ : state) {
        state.PauseTiming();
        empty_voices(64);
        start_undo_group(0);
        state.ResumeTiming();
        make_measures(request);
    }
    state.SetItemsProcessed(state.iterations() * 64 * request.count);
}
BENCHMARK(BM_MakeMeasures)->Arg(900)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Default performance data of a whole 64-voice piece of 2,000 measures, as
// reading a never-formatted document computes it: every chord's time to
// the next, every note's played length, pitch and volume.
#include <benchmark/benchmark.h>

#include "bench_voice.h"

#include "documents/header.h"
#include "midi/midi_services.h"
#include "model/fields.h"

namespace {

// Each 4/4 measure: a staccato quarter, a slurred quarter, a triplet of
// eighths, a two-note quarter chord; a system every four measures.
void build_piece(int voices, int measures)
{
    static bool pool_ready = false;
    if (pool_ready)
        VornMemory_Shutdown();
    VornMemory_Init();
    pool_ready = true;
    header_defaults();
    voice_count = int16_t(voices);
    for (int v = 0; v < voices; ++v) {
        Node tail = append(start_bench_voice(v), TIMESIG);
        set_xbpm(tail, 4);
        set_xbeat(tail, 4);
        for (int m = 0; m < measures; ++m) {
            tail = append_eighth(tail, v, m);
            set_xlgval(tail, 3);
            set_xstacc(tail, 1);
            tail = append_eighth(tail, v, m + 1);
            set_xlgval(tail, 3);
            set_xslur(tail, 3);
            for (int t = 0; t < 3; ++t) {
                tail = append_eighth(tail, v, m + t);
                set_xtupl(tail, 3);
                set_xintimeof(tail, 8);
            }
            tail = append_eighth(tail, v, m + 2);
            set_xlgval(tail, 3);
            set_xendvcd(tail, 0);
            tail = append_eighth(tail, v, m + 4);
            set_xlgval(tail, 3);
            tail = append(tail, m % 4 == 3 ? ENDSYST : BAR);
        }
        set_xendpiece(append(tail, ENDSYST), 1);
    }
}

void BM_DefaultPerformance(benchmark::State &state)
{
    build_piece(64, int(state.range(0)));
    int64_t notes = 0;
    for (auto _ : state) {
        notes = 0;
        for (int v = 0; v < voice_count; ++v) {
            Node first = NIL, last = NIL;
            for (Node n = piece_start[v]; n; n = next(n))
                if (raw_kind(n) == NOTE) {
                    first = first ? first : n;
                    last = n;
                    ++notes;
                }
            set_default_performance(first, last, 1, 1, 42, 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * notes);
}
BENCHMARK(BM_DefaultPerformance)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

// Justifying one long system: two staves in different rhythms give about
// 400 columns, every chord asks for room from the chord before it, so the
// springs carry preloads and the staff that skips columns makes rods over
// two springs. The system is formatted once; each iteration runs the
// justification pass alone (target: under 1 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "documents/header.h"
#include "engine/chain_walk.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "engine/relocate.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "params/param_table.h"

#include "bench_voice.h"
#include "offscreen_app.h"

namespace {

// Voice v: count notes of value lgval (dots 0 or 1) on staff v.
void build_voice(int v, int count, int lgval, int dots)
{
    Node tail = start_bench_voice(v);
    for (int i = 0; i < count; ++i) {
        tail = append(tail, NOTE);
        set_xlgval(tail, uint32_t(lgval));
        set_xdots(tail, uint32_t(dots));
        set_xendvcd(tail, 1);
        set_xtupl(tail, 1);
        set_xintimeof(tail, 4);
        set_xdir(tail, 3);
        set_xmod7(tail, 30 + i % 9);
        set_xvoice(tail, uint32_t(v));
    }
    tail = append(tail, ENDSYST);
    set_xendpage(tail, 1);
    set_xendpiece(tail, 1);
}

void BM_JustifyLongSystem(benchmark::State &state)
{
    offscreen_app();
    VornMemory_Shutdown();
    VornMemory_Init();
    header_defaults();
    param_table_init(ParamTableInputs{});
    voice_count = 2;
    build_voice(0, 300, 5, 0); // sixteenths
    build_voice(1, 200, 4, 1); // dotted eighths
    GE_create_head();
    count_pages();
    oldpage = -500;
    if (!format_page(1, 0)) {
        state.SkipWithError("format_page failed");
        return;
    }
    int columns = 0;
    for (int p = first_pstaff; p <= last_pstaff; ++p)
        for (int i = 0; i < CHAIN_LAYERS; ++i)
            for (Node n = chain_first(int16_t(p), i); n; n = chain_next(n))
                if (Node cd2 = ends_staff_chord(n) ? chord_cd2(n) : NIL) {
                    set_xmindist(cd2, 60);
                    columns = std::max(columns, int(xchordNum(cd2)) + 1);
                }
    for (auto _ : state)
        relocate();
    state.counters["columns"] = columns;
    GE_free_head();
    free_print_chain_heads();
    VornMemory_Shutdown();
}
BENCHMARK(BM_JustifyLongSystem)->Unit(benchmark::kMicrosecond);

} // namespace

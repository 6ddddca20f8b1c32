// The Systems... command in its density mode on a 500-bar piece of 16
// voices (quarter notes, one voice per staff, a clef and key at the start): estimating every measure,
// removing the old breaks and inserting the new ones, without the dialog
// (its answers are worked out as the dialog does) and without the page's
// reformat, which the formatting benchmark times. Target: under 300 ms.
#include <benchmark/benchmark.h>

#include "documents/header.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "engine/systems.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/param_table.h"

#include "bench_voice.h"
#include "offscreen_app.h"

namespace {

constexpr int VOICES = 16, BARS = 500;

void build_piece()
{
    VornMemory_Shutdown();
    VornMemory_Init();
    header_defaults();
    param_table_init(ParamTableInputs{});
    current_context = 1;
    voice_count = VOICES;
    for (int v = 0; v < VOICES; ++v) {
        Node tail = start_bench_voice(v);
        tail = append(tail, CLEF);
        tail = append(tail, KEYSIG);
        tail = append(tail, TIMESIG);
        set_xbpm(tail, 4);
        set_xbeat(tail, 4);
        for (int b = 0; b < BARS; ++b) {
            for (int i = 0; i < 4; ++i) {
                tail = append(tail, NOTE);
                set_xlgval(tail, 3);
                set_xendvcd(tail, 1);
                set_xtupl(tail, 1);
                set_xintimeof(tail, 4);
                set_xdir(tail, 3);
                set_xmod7(tail, 35 + (v + b + i) % 9);
                set_xvoice(tail, uint32_t(v));
            }
            if (b + 1 < BARS)
                tail = append(tail, BAR);
        }
        set_xendpiece(append(tail, ENDSYST), 1);
    }
    count_pages();
}

int quiet_reports(int16_t, const char *) { return 2; }

int16_t answer_as_the_dialog(MeasureRecord *records, int count, int32_t total, SystemsChoice *c)
{
    SystemsEstimate est;
    if (!estimate_systems(records, count, total, &est))
        return 0;
    c->mode = SYSTEMS_BY_DENSITY;
    c->per_page = est.systems_per_page;
    c->density = 100;
    DensityPlan plan = plan_by_density(records, count, total, est.unit, c->per_page, c->density);
    c->systems = plan.systems;
    c->pages = plan.pages;
    return 1;
}

void BM_SystemsByDensity(benchmark::State &state)
{
    offscreen_app();
    ReportSink saved = report_error_sink;
    report_error_sink = quiet_reports;
    build_piece();
    for (auto _ : state) {
        int16_t done = systems_run(piece_start[0], 1, answer_as_the_dialog);
        benchmark::DoNotOptimize(done);
        state.PauseTiming();
        forget_undo(1);
        state.ResumeTiming();
    }
    state.counters["pages"] = page_count;
    int ends = 0, nodes = 0;
    for (Node n = piece_start[0]; n; n = next(n)) {
        ends += kind(n) == ENDSYST;
        ++nodes;
    }
    state.counters["endsysts"] = ends;
    state.counters["nodes"] = nodes;
    report_error_sink = saved;
}
BENCHMARK(BM_SystemsByDensity)->Unit(benchmark::kMillisecond);

} // namespace

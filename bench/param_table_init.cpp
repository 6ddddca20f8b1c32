// The table is rebuilt on every open, view switch and options change, and
// by the formatter when the minimum line width differs.
#include "params/param_table.h"

#include <benchmark/benchmark.h>

static void rebuild(benchmark::State &state, int16_t music_font, int16_t simplified)
{
    ParamTableInputs in;
    in.min_linewidth = 3;
    in.note_spacing = 0.4f;
    in.default_music_font = music_font;
    in.symbol_font = 12;
    in.simplified_font = simplified;
    for (auto _ : state) {
        param_table_init(in);
        benchmark::DoNotOptimize(param_array);
        benchmark::ClobberMemory();
    }
}

static void BM_param_table_init_standard(benchmark::State &state) { rebuild(state, 0, 0); }
static void BM_param_table_init_sonata_simplified(benchmark::State &state) { rebuild(state, 1, 40); }

BENCHMARK(BM_param_table_init_standard);
BENCHMARK(BM_param_table_init_sonata_simplified);

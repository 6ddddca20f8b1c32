// The common value of a field over a range selection of 3,000 notes on a
// dense page of 64 staves, as the menu pass asks it for every marked item.
#include <benchmark/benchmark.h>

#include "bench_voice.h"

#include "editing/editing_services.h"
#include "editing/selection_checks.h"
#include "model/fields.h"

namespace {

constexpr int VOICES = 64, NOTES_ON_PAGE = 48, SELECTED = 3000;

// Each voice: four systems of three 4/4 measures of quarters on the shown
// page, each note with its layout node, then the next page.
void build_page()
{
    VornMemory_Init();
    voice_count = VOICES;
    int selected = 0;
    for (int v = 0; v < VOICES; ++v) {
        Node tail = start_bench_voice(v);
        for (int i = 0; i < NOTES_ON_PAGE; ++i) {
            Node n = append(tail, NOTE);
            set_xlgval(n, 3);
            set_xmod7(n, uint32_t(30 + i % 9));
            set_xendvcd(n, 1);
            set_xstacc(n, i % 5 == 0);
            set_xselected(n, selected++ < SELECTED);
            tail = append(n, NTDATA);
            if (i % 4 == 3)
                tail = append(tail, i % 12 == 11 ? ENDSYST : BAR);
        }
        set_xendpage(tail, 1);
        for (int i = 0; i < 8; ++i)
            set_xendvcd(tail = append(tail, NOTE), 1);
        set_xendpiece(append(tail, ENDSYST), 1);
    }
    MODE = MUSIC_MODE;
    group_selected = 1;
}

void BM_CheckFieldInSelection(benchmark::State &state)
{
    static bool ready = false;
    if (!ready) {
        build_page();
        ready = true;
    }
    // A plain flag, a tie with its test value, a pseudo-field.
    const char *names[] = {"xstacc", "xtie", "defbeam"};
    FieldName field = field_name_entry(names[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(check_field_in_selection(0, field, 3));
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_CheckFieldInSelection)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace

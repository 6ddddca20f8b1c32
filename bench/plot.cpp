// Plotting a dense page: about 10,000 elements (staff lines, note heads,
// stems, beams, ties and texts) into the offscreen page at 200 %, 100 % and
// 50 %, the redraw a format ends with.
#include "engine/ge_list.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "model/layout_records.h"
#include "model/pool.h"
#include "params/font_codes.h"
#include "params/param_table.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontDatabase>

#include "dense_page.h"
#include "offscreen_app.h"

#include <string>

namespace {

void BM_plot_page(benchmark::State &state)
{
    offscreen_app();
    static bool ready = false;
    static int elements = 0;
    if (!ready) {
        VornMemory_Init();
        elements = build_dense_page_with_fonts();
        ready = true;
    }
    if (!set_up_offscreen_grafport(int16_t(state.range(0)), 85, 110)) {
        state.SkipWithError("no offscreen page");
        return;
    }
    SetPort(&offscreen_port);
    for (auto _ : state) {
        EraseRect(&offscreen_port.portRect);
        plot_GE_list(0, 0, page_pixels.width, page_pixels.height, PLOT_SCREEN);
    }
    state.counters["elements"] = elements;
    state.counters["elements/s"] = benchmark::Counter(double(elements) * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_plot_page)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

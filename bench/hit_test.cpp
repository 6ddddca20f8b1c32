// A click hit-tested against the dense page of about 10,000 elements, every
// run of elements owned by a placed note so that every element is a
// candidate. Target: under 0.2 ms per click.
#include <benchmark/benchmark.h>

#include <QFontDatabase>

#include <string>

#include "engine/ge_list.h"
#include "engine/hit_test.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/pool.h"
#include "params/font_codes.h"
#include "params/param_table.h"

#include "dense_page.h"
#include "offscreen_app.h"

namespace {

// The dense page names its owners by number only; each run gets a note
// with a screen position instead.
void give_runs_placed_notes()
{
    for (Node e = next(GE_head); e; e = next(e)) {
        if (raw_kind(e) != NOTEPTR || !xnoteptr(e))
            continue;
        Node note = newOrlan(NOTE, 0), data = newOrlan(NTDATA, 0);
        set_next(note, data);
        set_back(data, note);
        set_xscrhdx(data, 1000);
        set_xscrhdy(data, 1000);
        set_xnoteptr(e, note);
    }
}

int build_page()
{
    const int elements = build_dense_page_with_fonts();
    give_runs_placed_notes();
    return elements;
}

void BM_find_nearest_GE(benchmark::State &state)
{
    offscreen_app();
    static bool ready = false;
    static int elements = 0;
    if (!ready) {
        VornMemory_Init();
        elements = build_page();
        if (!set_up_offscreen_grafport(10, 85, 110)) {
            state.SkipWithError("no offscreen page");
            return;
        }
        ready = true;
    }
    // Clicks spread over the page, on the music and between the systems.
    int step = 0;
    for (auto _ : state) {
        const int32_t x = 600 + (step * 373) % 5200, y = 500 + (step * 619) % 7000;
        ++step;
        Node element, owner;
        int16_t distance;
        find_nearest_GE(x, y, &element, &owner, &distance);
        benchmark::DoNotOptimize(element);
    }
    state.counters["elements"] = elements;
}

} // namespace

BENCHMARK(BM_find_nearest_GE)->Unit(benchmark::kMicrosecond);

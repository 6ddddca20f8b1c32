// A click's nearest-note search on a formatted dense page: 64 staves in 4
// systems of 16 voices, 8 measures of 6 eighths per voice and system
// (3,072 placed notes). Target: under 100 µs per click.
#include <benchmark/benchmark.h>

#include "documents/header.h"
#include "editing/editing_services.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/param_table.h"

#include "bench_voice.h"
#include "offscreen_app.h"

namespace {

// These sizes give 16 × 4 × 8 × 6 = 3,072 notes, the figure that the placed_notes counter should
// show when every note got a place on the page.
constexpr int VOICES = 16, SYSTEMS = 4, MEASURES = 8;

// Each voice is one linked list grown at its tail, so every append must hand its new node on to
// the next one.
void build_page()
{
    // The benchmark library may call the function several times while it settles the iteration
    // count, so each call starts from an emptied pool.
    VornMemory_Shutdown();
    VornMemory_Init();
    header_defaults();
    param_table_init(ParamTableInputs{});
    voice_count = VOICES;
    for (int v = 0; v < VOICES; ++v) {
        Node tail = start_bench_voice(v);
        for (int s = 0; s < SYSTEMS; ++s) {
            for (int m = 0; m < MEASURES; ++m) {
                for (int i = 0; i < 6; ++i) {
                    tail = append_eighth(tail, v, v + m + i);
                }
                // The eighth measure gets no BAR, because the ENDSYST appended after the loop
                // closes it: seven bars and one system end per system.
                if (m + 1 < MEASURES)
                    tail = append(tail, BAR);
            }
            tail = append(tail, ENDSYST);
            if (s + 1 == SYSTEMS)
                set_xendpage(tail, 1);
        }
        // One more note and a closing ENDSYST lie beyond the page end, so the piece goes on past
        // the page that is searched.
        tail = append(tail, NOTE);
        set_xendpiece(append(tail, ENDSYST), 1);
    }
    GE_create_head();
    count_pages();
}

void BM_FindNearestVisnote(benchmark::State &state)
{
    offscreen_app();
    build_page();
    oldpage = -500;
    if (!format_page(1, 0)) {
        state.SkipWithError("format_page failed");
        return;
    }
    int placed = 0;
    // The count stops at the ENDSYST that carries the page end, which leaves out the extra note
    // after it.
    for (int v = 0; v < VOICES; ++v)
        for (Node n = next(page_start[v]); n && !(kind(n) == ENDSYST && xendpage(n)); n = next(n))
            placed += kind(n) == NOTE && is_placed_note(n);
    // Clicks spread over the page, in page units.
    int32_t x = 0, y = 0;
    int64_t found = 0;
    for (auto _ : state) {
        // The steps share no factor with their ranges, so x takes all 6,000 values and y all 7,900
        // before either repeats. The first click is (733, 977); the ninth wraps both, to (597,
        // 893).
        x = (x + 733) % 6000;
        y = (y + 977) % 7900;
        found += find_nearest_visnote(x, y, 0, 1) != NIL;
    }
    state.counters["placed_notes"] = placed;
    // The share of clicks that found a note, from 0 to 1; a low value means that the time is
    // mostly that of misses.
    state.counters["found"] = double(found) / double(state.iterations());
    GE_free_head();
    free_print_chain_heads();
    VornMemory_Shutdown();
}
BENCHMARK(BM_FindNearestVisnote)->Unit(benchmark::kMicrosecond);

} // namespace

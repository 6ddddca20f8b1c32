// Formatting a 200-page piece page after page, as printing or saving does,
// with 500 resizable lines that each run from one system into the one two
// systems later. Every system looks back for lines still open at its
// start; the look-back must not grow with the page number, so the time per
// system of the last pages is reported beside that of the first. The
// argument is the number of lines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <set>

#include "documents/header.h"
#include "engine/engine_services.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "params/param_table.h"

#include "bench_voice.h"
#include "offscreen_app.h"

namespace {

constexpr int PAGES = 200, SYSTEMS_PER_PAGE = 4, NOTES_PER_SYSTEM = 16;
constexpr int SYSTEMS = PAGES * SYSTEMS_PER_PAGE;
constexpr int MEASURED_PAGES = 10;

Node append_line(Node tail, int index, int ord)
{
    Node l = append(tail, LINE);
    set_xstartx(l, int16_t(ord ? -600 : 0));
    set_xstarty(l, int16_t(-400 - (index % 8) * 10));
    set_xendx(l, 600);
    set_xlinewidth(l, 10);
    set_xline_resize(l, 1);
    set_xline_ord(l, uint32_t(ord));
    Node pd = append(l, PDATA);
    set_xx1(pd, -1000);
    set_xy1(pd, -1000);
    set_xx2(pd, -1000);
    set_xy2(pd, -1000);
    return pd;
}

void build_piece(int lines)
{
    VornMemory_Shutdown();
    VornMemory_Init();
    header_defaults();
    param_table_init(ParamTableInputs{});
    voice_count = 1;
    std::set<int> starts, ends;
    for (int i = 0; i < lines; ++i) {
        starts.insert(i * (SYSTEMS - 3) / lines);
        ends.insert(i * (SYSTEMS - 3) / lines + 2);
    }
    Node tail = start_bench_voice(0);
    tail = append(tail, CLEF);
    int line = 0, ending = 0;
    for (int s = 0; s < SYSTEMS; ++s) {
        for (int i = 0; i < NOTES_PER_SYSTEM; ++i) {
            if (i == 0 && starts.count(s))
                tail = append_line(tail, line++, 0);
            if (i == 2 && ends.count(s))
                tail = append_line(tail, ending++, 1);
            tail = append_eighth(tail, 0, i);
            set_xlgval(tail, 3);
            set_xttn(tail, 16384);
            if (i % 4 == 3 && i + 1 < NOTES_PER_SYSTEM)
                tail = append(tail, BAR);
        }
        tail = append(tail, ENDSYST);
        if (s % SYSTEMS_PER_PAGE == SYSTEMS_PER_PAGE - 1)
            set_xendpage(tail, 1);
    }
    set_xendpiece(tail, 1);
    GE_create_head();
    count_pages();
}

using Clock = std::chrono::steady_clock;

void BM_FormatPieceWithLongLines(benchmark::State &state)
{
    offscreen_app();
    build_piece(int(state.range(0)));
    Clock::duration first{}, last{};
    int64_t runs = 0;
    for (auto _ : state) {
        oldpage = -500;
        for (int p = 1; p <= page_count; ++p) {
            Clock::time_point start = Clock::now();
            if (!format_page(int16_t(p), 0)) {
                state.SkipWithError("format_page failed");
                break;
            }
            Clock::duration spent = Clock::now() - start;
            if (p <= MEASURED_PAGES)
                first += spent;
            else if (p > page_count - MEASURED_PAGES)
                last += spent;
        }
        ++runs;
    }
    const double systems = double(runs) * MEASURED_PAGES * SYSTEMS_PER_PAGE;
    state.counters["pages"] = page_count;
    state.counters["first_pages_us_per_system"] = std::chrono::duration<double, std::micro>(first).count() / systems;
    state.counters["last_pages_us_per_system"] = std::chrono::duration<double, std::micro>(last).count() / systems;
    GE_free_head();
    free_print_chain_heads();
    VornMemory_Shutdown();
}
// Without lines, the same piece shows what the rest of the formatter costs.
BENCHMARK(BM_FormatPieceWithLongLines)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(0)->Arg(500);

} // namespace

// Formatting a dense page with interrupts off (as a first format or another
// page is formatted): 64 staves in 4 systems of 16 voices, 8 measures of 6
// notes per voice and system, with staff lines and a character per note
// drawn in place of the drawing passes. Besides the time per page it reports the
// longest gap between two interrupt polls of the formatter, which bounds how
// long the program may keep a user waiting once interrupts are on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "documents/header.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "params/param_table.h"

#include "offscreen_app.h"

namespace {

constexpr int VOICES = 16, SYSTEMS = 4, MEASURES = 8;

Node append(Node tail, int kind)
{
    Node n = newOrlan(kind, 0);
    insertvc(n, tail);
    return n;
}

void build_page()
{
    VornMemory_Shutdown();
    VornMemory_Init();
    header_defaults();
    param_table_init(ParamTableInputs{});
    voice_count = VOICES;
    for (int v = 0; v < VOICES; ++v) {
        Node head = newOrlan(ENDSYST, 0);
        set_xstartpiece(head, 1);
        set_xendpage(head, 1);
        piece_start[v] = page_start[v] = head;
        Node tail = append(head, VINFO);
        tail = append(tail, PRINT);
        set_xsstaff(tail, v);
        set_xslines(tail, 5);
        set_xstaffsize(tail, 50);
        for (int s = 0; s < SYSTEMS; ++s) {
            for (int m = 0; m < MEASURES; ++m) {
                for (int i = 0; i < 6; ++i) {
                    tail = append(tail, NOTE);
                    set_xlgval(tail, 4);
                    set_xendvcd(tail, 1);
                    set_xttn(tail, 8192);
                }
                if (m + 1 < MEASURES)
                    tail = append(tail, BAR);
            }
            tail = append(tail, ENDSYST);
            if (s + 1 == SYSTEMS)
                set_xendpage(tail, 1);
        }
        tail = append(tail, NOTE);
        set_xendpiece(append(tail, ENDSYST), 1);
    }
    GE_create_head();
    count_pages();
}

// Stands in for the drawing passes: staff lines and one character per note,
// so the element list grows as on a real page.
int16_t draw_system()
{
    for (int k = first_pstaff; k <= last_pstaff; ++k)
        for (int line = -2; line <= 2; ++line) {
            int16_t y = int16_t(staff_data[k].ymid + line * staff_data[k].yspace);
            GEline(0, 200, y, int16_t(k), 0, 5600, y, int16_t(k), 0, 8, 0, 0, 0, 0, 0, 0, 0,
                   GP_STAFF_LINES, NIL);
        }
    for (int v = 0; v < voice_count; ++v) {
        const VDATA &vd = voice_data[v];
        if (!vd.sys_start || voice_system_empty(v))
            continue;
        int16_t k = int16_t(first_pstaff + v), x = 300;
        for (Node n = next(vd.sys_start); n && n != vd.sys_end; n = next(n))
            if (kind(n) == NOTE)
                GEcharacter(0, x += 100, staff_data[k].ymid, k, 59, 0, GP_NOTE_HEAD, n);
    }
    return 1;
}

using Clock = std::chrono::steady_clock;
Clock::time_point last_poll;
Clock::duration longest_gap;
int64_t polls;

void observe_poll()
{
    Clock::time_point now = Clock::now();
    longest_gap = std::max(longest_gap, now - last_poll);
    last_poll = now;
    ++polls;
}

void BM_FormatDensePage(benchmark::State &state)
{
    offscreen_app();
    build_page();
    for (int i = 0; i < format_pass_count; ++i)
        if (format_pass_chain[i].name == std::string("system drawing"))
            format_pass_chain[i].run = draw_system;
    poll_observer = observe_poll;
    longest_gap = {};
    polls = 0;
    int64_t formats = 0;
    Clock::duration first_gap{};
    for (auto _ : state) {
        oldpage = -500; // another page: interrupts off
        last_poll = Clock::now();
        if (!format_page(1, 0))
            state.SkipWithError("format_page failed");
        observe_poll(); // the stretch after the last poll counts too
        if (++formats == 1) {
            // The first format grows the pool and fills caches: reported apart.
            first_gap = longest_gap;
            longest_gap = {};
        }
    }
    poll_observer = nullptr;
    state.counters["staves"] = pstaves;
    state.counters["polls_per_page"] = double(polls) / double(formats);
    state.counters["longest_poll_gap_us"] =
        std::chrono::duration<double, std::micro>(longest_gap).count();
    state.counters["first_page_longest_gap_us"] =
        std::chrono::duration<double, std::micro>(first_gap).count();
    GE_free_head();
    free_print_chain_heads();
    VornMemory_Shutdown();
}
BENCHMARK(BM_FormatDensePage)->Unit(benchmark::kMillisecond);

} // namespace

// Formatting a dense page with interrupts off (as a first format or another
// page is formatted): 64 staves in 4 systems of 16 voices, 8 measures of 6
// beamed eighths per voice and system, each eighth with a lyric syllable
// and each measure with a dynamic, drawn by the real drawing passes.
// Besides the time per page, a second run reports the longest gap between
// two interrupt polls of the formatter, which bounds how long the program
// may keep a user waiting once interrupts are on. A third times only the
// passes that build the chains, chords, head positions, stems, beam ends
// and tuplet groups (target: under 2 ms per page). A fourth turns ten pages
// at the start and at the end of a 200-page piece.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "documents/header.h"
#include "engine/engine_services.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "params/param_table.h"

#include "bench_voice.h"
#include "offscreen_app.h"

namespace {

constexpr int VOICES = 16, SYSTEMS = 4, MEASURES = 8;

// A text annotation of up to 21 characters after tail, 300 units below the
// note's head (above it for a dynamic in the music face).
Node append_text(Node tail, const char *text, int font, int y)
{
    Node t = append(tail, TPARAM);
    set_xtextfont(t, int16_t(font));
    set_xtextsize(t, 12);
    set_xtexty(t, int16_t(y));
    Node pd = append(t, PDATA);
    Node tx = append(pd, TEXT);
    for (int i = 0; text[i] && i < 21; ++i)
        set_xtext(tx, i, uint8_t(text[i]));
    return tx;
}

// pages copies of the page, one after another.
void build_page(int pages = 1)
{
    VornMemory_Shutdown();
    VornMemory_Init();
    header_defaults();
    param_table_init(ParamTableInputs{});
    // A page of its real size: with none, every text would count as lying
    // off the page and be moved back onto it. No bitmap, so that the time
    // is the formatter's and not the plotting's (bench/plot.cpp times that).
    offscreen_page_without_bitmap = true;
    set_up_offscreen_grafport(10, 85, 110);
    voice_count = VOICES;
    for (int v = 0; v < VOICES; ++v) {
        Node tail = start_bench_voice(v);
        for (int s = 0; s < SYSTEMS * pages; ++s) {
            for (int m = 0; m < MEASURES; ++m) {
                for (int i = 0; i < 6; ++i) {
                    if (i == 0)
                        tail = append_text(tail, "mf", -1, 400);
                    tail = append_text(tail, i % 2 ? "la" : "lo-", -5, -300);
                    tail = append_eighth(tail, v, v + m + i);
                }
                if (m + 1 < MEASURES)
                    tail = append(tail, BAR);
            }
            tail = append(tail, ENDSYST);
            if ((s + 1) % SYSTEMS == 0)
                set_xendpage(tail, 1);
        }
        tail = append(tail, NOTE);
        set_xendpiece(append(tail, ENDSYST), 1);
    }
    GE_create_head();
    count_pages();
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

// The time per page, with nothing watching the polls.
void BM_FormatDensePage(benchmark::State &state)
{
    offscreen_app();
    build_page();
    for (auto _ : state) {
        oldpage = -500; // another page: interrupts off
        if (!format_page(1, 0))
            state.SkipWithError("format_page failed");
    }
    state.counters["staves"] = pstaves;
    GE_free_head();
    free_print_chain_heads();
    VornMemory_Shutdown();
}
BENCHMARK(BM_FormatDensePage)->Unit(benchmark::kMillisecond);

// Ten pages of a 200-page piece formatted one after another, as the user
// turns pages: from page 1 and from page 191. Where a page starts is kept
// from one format to the next, so the last pages cost what the first do.
void BM_FormatTenPagesOfALongPiece(benchmark::State &state)
{
    constexpr int PAGES = 200, TURNS = 10;
    offscreen_app();
    build_page(PAGES);
    if (page_count < PAGES) // the piece's last note stands on a page of its own after them
        state.SkipWithError("the piece has fewer than 200 pages");
    const int16_t first = int16_t(state.range(0));
    for (auto _ : state) {
        for (int16_t page = first; page < first + TURNS; ++page) {
            oldpage = -500;
            if (!format_page(page, 0))
                state.SkipWithError("format_page failed");
        }
    }
    state.counters["ms_per_page"] = benchmark::Counter(double(TURNS) / 1e3, benchmark::Counter::kIsIterationInvariantRate |
                                                                                benchmark::Counter::kInvert);
    GE_free_head();
    free_print_chain_heads();
    VornMemory_Shutdown();
}
BENCHMARK(BM_FormatTenPagesOfALongPiece)->Arg(1)->Arg(191)->Unit(benchmark::kMillisecond);

// The gaps between polls. Reading the clock at each of the page's many
// polls costs time of its own, so this run's time per page is not the
// formatter's.
void BM_FormatDensePagePollGaps(benchmark::State &state)
{
    offscreen_app();
    build_page();
    poll_observer = observe_poll;
    longest_gap = {};
    polls = 0;
    int64_t formats = 0;
    Clock::duration first_gap{};
    for (auto _ : state) {
        oldpage = -500;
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
    state.counters["polls_per_page"] = double(polls) / double(formats);
    state.counters["longest_poll_gap_us"] =
        std::chrono::duration<double, std::micro>(longest_gap).count();
    state.counters["first_page_longest_gap_us"] =
        std::chrono::duration<double, std::micro>(first_gap).count();
    GE_free_head();
    free_print_chain_heads();
    VornMemory_Shutdown();
}
BENCHMARK(BM_FormatDensePagePollGaps)->Unit(benchmark::kMillisecond);

// The chain passes, each wrapped so that the time spent in it is counted.
const char *const CHAIN_PASSES[] = {
    "staff geometry", "print chains and voice alignment", "staff chords and beams",
    "vertical note positions", "stem directions", "prune staff chords", "beam ends", "tuplet groups",
};
constexpr int MOST_PASSES = 16;
int16_t (*chain_original[MOST_PASSES])();
Clock::duration chain_spent;

template <int I> int16_t timed_pass()
{
    Clock::time_point start = Clock::now();
    int16_t result = chain_original[I]();
    chain_spent += Clock::now() - start;
    return result;
}

template <int... I> void wrap_chain_passes(std::integer_sequence<int, I...>)
{
    int16_t (*wrappers[])() = {timed_pass<I>...};
    for (int i = 0; i < format_pass_count && i < MOST_PASSES; ++i) {
        chain_original[i] = format_pass_chain[i].run;
        for (const char *name : CHAIN_PASSES)
            if (format_pass_chain[i].run && format_pass_chain[i].name == std::string(name))
                format_pass_chain[i].run = wrappers[i];
    }
}

void BM_ChainPassesDensePage(benchmark::State &state)
{
    offscreen_app();
    build_page();
    FormatPass saved[MOST_PASSES];
    for (int i = 0; i < format_pass_count && i < MOST_PASSES; ++i)
        saved[i] = format_pass_chain[i];
    wrap_chain_passes(std::make_integer_sequence<int, MOST_PASSES>{});
    int64_t chained = 0;
    for (auto _ : state) {
        oldpage = -500;
        chain_spent = {};
        if (!format_page(1, 0))
            state.SkipWithError("format_page failed");
        state.SetIterationTime(std::chrono::duration<double>(chain_spent).count());
    }
    for (int k = 0; k < pstaves; ++k)
        for (Node n = staff_data[k].ppnt[0] ? xpnext(next(staff_data[k].ppnt[0])) : NIL; n;
             n = xpnext(next(n)))
            ++chained;
    for (int i = 0; i < format_pass_count && i < MOST_PASSES; ++i)
        format_pass_chain[i] = saved[i];
    state.counters["chained_notes"] = double(chained);
    GE_free_head();
    free_print_chain_heads();
    VornMemory_Shutdown();
}
BENCHMARK(BM_ChainPassesDensePage)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

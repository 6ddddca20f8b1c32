// File > Export NIFF of a piece of 100 and of 30 pages: four voices on four
// staves, four systems a page, four measures of beamed eighths a system,
// with a lyric syllable under every note; every page formatted and written,
// the side file committed. Reports the time per export and per page. File >
// Save of the 30-page piece beside it: the export should take no more than
// three times as long.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "bench_voice.h"
#include "documents/header.h"
#include "documents/piece_lifecycle.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "interchange/interchange_services.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "offscreen_app.h"
#include "params/param_table.h"
#include "toolbox/files.h"

namespace {

constexpr int VOICES = 4, SYSTEMS = 4, MEASURES = 4;

std::string target;

bool choose(const SFDialogRequest &, char *path, size_t size)
{
    std::snprintf(path, size, "%s", target.c_str());
    return true;
}

Node append_lyric(Node tail, const char *text)
{
    Node t = append(tail, TPARAM);
    set_xtextfont(t, -5);
    set_xtextsize(t, 12);
    set_xtexty(t, -300);
    Node pd = append(t, PDATA);
    Node tx = append(pd, TEXT);
    for (int i = 0; text[i]; ++i)
        set_xtext(tx, i, uint8_t(text[i]));
    return tx;
}

void build_piece(int pages)
{
    VornMemory_Shutdown();
    VornMemory_Init();
    header_defaults();
    param_table_init(ParamTableInputs{});
    voice_count = VOICES;
    for (int v = 0; v < VOICES; ++v) {
        Node tail = start_bench_voice(v);
        tail = append(tail, CLEF);
        tail = append(tail, KEYSIG);
        tail = append(tail, TIMESIG);
        set_xbpm(tail, 3);
        set_xbeat(tail, 4);
        for (int p = 0; p < pages; ++p)
            for (int s = 0; s < SYSTEMS; ++s) {
                for (int m = 0; m < MEASURES; ++m) {
                    for (int i = 0; i < 6; ++i) {
                        tail = append_lyric(tail, i % 2 ? "la" : "lo");
                        tail = append_eighth(tail, v, v + m + i);
                    }
                    tail = append(tail, BAR);
                }
                tail = append(tail, ENDSYST);
                if (s + 1 == SYSTEMS)
                    set_xendpage(tail, 1);
            }
        set_xendpiece(tail, 1);
    }
    GE_create_head();
    count_pages();
}

int quiet_reports(int16_t, const char *) { return 2; }

// The piece built and the dialogs answered around the benchmark's loop.
template <typename Work>
void run_on_piece(benchmark::State &state, const char *extension, Work work)
{
    offscreen_app();
    const int pages = int(state.range(0));
    build_piece(pages);
    target = "/tmp/bench-export-" + std::to_string(getpid()) + extension;
    SFDialogRunner saved = sf_dialog_runner;
    sf_dialog_runner = choose;
    auto saved_reports = report_error_sink;
    report_error_sink = quiet_reports;
    for (auto _ : state)
        work();
    report_error_sink = saved_reports;
    sf_dialog_runner = saved;
    state.counters["pages"] = page_count;
    std::FILE *f = std::fopen(target.c_str(), "rb");
    if (!f || page_count != pages)
        state.SkipWithError("no file, or not every page");
    if (f)
        std::fclose(f);
    std::remove(target.c_str());
    GE_free_head();
    free_print_chain_heads();
    VornMemory_Shutdown();
}

void BM_ExportNiff(benchmark::State &state)
{
    run_on_piece(state, ".nif", [] { export_niff(); });
    // Seconds per page, formatting included.
    state.counters["s_per_page"] = benchmark::Counter(
        double(page_count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExportNiff)->Arg(100)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);

// File > Save of the piece under a name of its own.
void BM_SavePiece(benchmark::State &state)
{
    run_on_piece(state, ".vrn", [] {
        std::snprintf(document_spec.name, sizeof document_spec.name, "%s", target.c_str());
        if (call_writevorn(0, 0) != 1)
            std::abort();
    });
}
BENCHMARK(BM_SavePiece)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

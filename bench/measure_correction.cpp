// Measure correction over an imported piece: pages of four-staff systems of
// beamed eighths in which the first note of every upper-staff measure is
// written a quarter while the file places it as an eighth. The time per
// measure of voice 0 should not grow with the length of the piece.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "documents/header.h"
#include "engine/screen_map.h"
#include "interchange/niff_import.h"
#include "interchange/post_import.h"
#include "model/debug_log.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "toolbox/files.h"
// After the NIFF headers: Qt's slots macro would break their tables.
#include "niff_bench_file.h"
#include "offscreen_app.h"

namespace {

std::vector<uint8_t> inconsistent_file(int pages)
{
    return niff_bench_file(pages, false, [](const NiffBenchPlace &at) {
        if (at.event < 0) {
            if (at.page == 0 && at.system == 0 && at.measure == 0)
                NIFFIOchunkTimeSignature(4, 4);
            return;
        }
        const SHORT n = at.event;
        NIFFIOchunkStem();
        const bool quarter = at.staff == 0 && n == 0;
        if (!quarter)
            NIFFIOchunkBeam(BYTE(n % 2), BYTE(1 - n % 2));
        NIFFIOchunkNotehead(noteshapeFilled, SIGNEDBYTE(n % 9 - 2), {1, 8});
    });
}

int32_t measures_of_voice_0()
{
    int32_t count = 0;
    for (Node n = piece_start[0]; n; n = next(n))
        count += kind(n) == BAR;
    return count;
}

void BM_CorrectImportedMeasures(benchmark::State &state)
{
    static bool ready = [] {
        offscreen_app();
        debug_sink = [](const char *) {};
        report_error_sink = [](int16_t, const char *) { return 2; };
        VornMemory_Init();
        offscreen_page_without_bitmap = true;
        return true;
    }();
    (void)ready;
    const std::vector<uint8_t> bytes = inconsistent_file(int(state.range(0)));
    char path[] = "/tmp/vorn_bench_correct_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    std::snprintf(niff_file_spec.name, sizeof niff_file_spec.name, "%s", path);
    correct_measures = 0;
    map_voice_ids = 0;
    int32_t measures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        read_header(NO_FILE);
        FSpOpenDF(&niff_file_spec, fsRdPerm, &niff_file_ref);
        read_niff_file();
        FSClose(niff_file_ref);
        niff_file_ref = -1;
        measures = measures_of_voice_0();
        start_undo_group(1);
        state.ResumeTiming();
        correct_piece_measures();
        state.PauseTiming();
        forget_undo(1);
        for (Node &n : piece_start) {
            if (n)
                destroy_Orlan_list(n);
            n = NIL;
        }
        voice_count = 0;
        state.ResumeTiming();
    }
    unlink(path);
    state.counters["measures"] = measures;
    state.counters["s per measure"] =
        benchmark::Counter(measures, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CorrectImportedMeasures)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

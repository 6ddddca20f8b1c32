// Import speed of a large NIFF file written by the library's own writer:
// pages of four-staff systems full of beamed notes, chords, rests and bars,
// read into a piece through every import callback and finished (empty
// voices, default playback data), in MB/s of file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "documents/header.h"
#include "engine/screen_map.h"
#include "interchange/niff_import.h"
#include "model/debug_log.h"
#include "model/dialog_items.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "toolbox/files.h"

#include "niff_bench_file.h"

namespace {

// A page has 8 × 4 × 4 × 8 = 1,024 events of two noteheads each, so 6 pages hold 12,288 noteheads
// and 54 pages 110,592.
std::vector<uint8_t> large_file(int pages)
{
    return niff_bench_file(pages, true, [](const NiffBenchPlace &at) {
        // The callback also runs at each measure start, with event -1; nothing is added there, so
        // that time slice carries only its placement.
        if (at.event < 0)
            return;
        const SHORT n = at.event;
        NIFFIOchunkStem();
        // The two values alternate, (0, 1) for even events and (1, 0) for odd ones, so events 0
        // and 1, 2 and 3 and so on form beamed pairs.
        NIFFIOchunkBeam(BYTE(n % 2), BYTE(1 - n % 2));
        // With n from 0 to 7 the lower head runs from step -2 to 5 and the upper one stays four
        // steps above it, from 2 to 9.
        NIFFIOchunkNotehead(noteshapeFilled, SIGNEDBYTE(n % 9 - 2), {1, 8});
        NIFFIOtagPartID(SHORT(at.staff));
        NIFFIOchunkNotehead(noteshapeFilled, SIGNEDBYTE(n % 9 + 2), {1, 8});
        NIFFIOtagPartID(SHORT(at.staff));
    });
}

void BM_NiffImport(benchmark::State &state)
{
    // The static initializer runs once per process, although the function is entered for each
    // argument and again for trial runs. The pool is therefore initialized once and must be
    // emptied by the loop below.
    static bool ready = [] {
        debug_sink = [](const char *) {};
        report_error_sink = [](int16_t, const char *) { return 2; };
        VornMemory_Init();
        offscreen_page_without_bitmap = true;
        return true;
    }();
    (void)ready;
    const std::vector<uint8_t> bytes = large_file(int(state.range(0)));
    // mkstemp writes the real name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/vorn_bench_niff_XXXXXX";
    const int fd = mkstemp(path);
    // A short write counts as a failure too, since a truncated file would make the byte rate
    // meaningless.
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    std::snprintf(niff_file_spec.name, sizeof niff_file_spec.name, "%s", path);
    for (auto _ : state) {
        read_header(NO_FILE);
        FSpOpenDF(&niff_file_spec, fsRdPerm, &niff_file_ref);
        benchmark::DoNotOptimize(read_niff_file());
        FSClose(niff_file_ref);
        niff_file_ref = -1;
        // Emptying the voices is not part of an import, so it is done with the clock stopped.
        state.PauseTiming();
        for (Node &n : piece_start) {
            if (n)
                destroy_Orlan_list(n);
            // n is a reference, so this clears the slot in piece_start itself; otherwise the next
            // pass would find the head of a destroyed list there.
            n = NIL;
        }
        voice_count = 0;
        state.ResumeTiming();
    }
    unlink(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["file MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_NiffImport)->Arg(6)->Arg(54)->Unit(benchmark::kMillisecond);

} // namespace

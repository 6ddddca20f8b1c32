// Opening a large document: 64 voices of about 31,000 nodes each (some two
// million nodes, 48 MB of records). Reports bytes read per second, the
// peak resident size of the process, and how much of it the reads added
// (the process before them holds its libraries and this benchmark's own
// copy of the document's bytes).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "large_document.h"

#include "documents/header.h"
#include "documents/reader.h"
#include "model/alerts.h"
#include "model/debug_log.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/shell_services.h"

namespace {

// A size line of /proc/self/status ("VmHWM:", "VmRSS:") in kB.
int64_t status_kb(const char *line)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    int64_t kb = 0;
    std::string unit;
    while (status >> key) {
        if (key == line) {
            status >> kb;
            return kb;
        }
        std::getline(status, unit);
    }
    return 0;
}

void BM_ReadLargeDocument(benchmark::State &state)
{
    debug_sink = [](const char *) {};
    report_error_sink = [](int16_t, const char *) { return 2; };
    alert_hook = [](const AlertView &) { return AlertAnswer{1, false}; };
    std::vector<uint8_t> bytes = large_document();
    std::string path = "/tmp/vorn-bench-reader-" + std::to_string(getpid()) + ".vrn";
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::snprintf(document_spec.name, sizeof document_spec.name, "%s", path.c_str());
    int64_t nodes = 0;
    const int64_t before_kb = status_kb("VmRSS:");
    for (auto _ : state) {
        state.PauseTiming();
        VornMemory_Shutdown();
        VornMemory_Init();
        for (Node &n : piece_start)
            n = NIL;
        state.ResumeTiming();
        if (readvorn(nullptr) != 1)
            state.SkipWithError("the document did not open");
        nodes = total_Orlan_count - freeCount;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["nodes"] = double(nodes);
    state.counters["peak_rss_MB"] = double(status_kb("VmHWM:")) / 1024.0;
    state.counters["rss_before_reads_MB"] = double(before_kb) / 1024.0;
    state.counters["added_by_reads_MB"] = double(status_kb("VmHWM:") - before_kb) / 1024.0;
    VornMemory_Shutdown();
    for (Node &n : piece_start)
        n = NIL;
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

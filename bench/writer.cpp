// Saving a large document: the reader benchmark's two million nodes read
// once, then written to a side file and put in the document's place.
// Reports bytes written per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "large_document.h"

#include "documents/reader.h"
#include "documents/writer.h"
#include "model/alerts.h"
#include "model/debug_log.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"

namespace {

void BM_WriteLargeDocument(benchmark::State &state)
{
    debug_sink = [](const char *) {};
    report_error_sink = [](int16_t, const char *) { return 2; };
    alert_hook = [](const AlertView &) { return AlertAnswer{1, false}; };
    std::vector<uint8_t> bytes = large_document();
    std::string path = "/tmp/vorn-bench-writer-" + std::to_string(getpid()) + ".vrn";
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::snprintf(document_spec.name, sizeof document_spec.name, "%s", path.c_str());
    VornMemory_Init();
    if (readvorn(nullptr) != 1) {
        state.SkipWithError("the document did not open");
        return;
    }
    for (auto _ : state)
        if (writevorn(0, NIL) != 1)
            state.SkipWithError("the document was not written");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    VornMemory_Shutdown();
    for (Node &n : piece_start)
        n = NIL;
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

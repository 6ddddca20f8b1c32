// The settings file at quit and at start: write_prefs then read_prefs of a
// full file (every piano-window key set, about 600 keys). Each goes over
// the file once, not once per key.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>

#include "shell/prefs.h"
#include "toolbox/globals.h"

namespace {

void BM_WriteThenReadPrefs(benchmark::State &state)
{
    QTemporaryDir dir;
    std::snprintf(G->iniPath, sizeof G->iniPath, "%s/bench.ini", dir.path().toUtf8().constData());
    prefs = default_prefs_record();
    for (int n = 0; n < 256; ++n)
        prefs.piano_keys[n] = {1 + n, n % 97};
    for (auto _ : state) {
        write_prefs();
        benchmark::DoNotOptimize(read_prefs());
    }
    report_corrected_prefs();
}
BENCHMARK(BM_WriteThenReadPrefs)->Unit(benchmark::kMillisecond);

} // namespace

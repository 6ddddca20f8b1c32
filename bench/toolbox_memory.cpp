// Cost of the slot-table Memory Manager: an allocation right after a free
// (the common case the rotating index serves) and one in a nearly full table.
#include "toolbox/memory.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_NewDisposePtr(benchmark::State &state)
{
    memory_free_all();
    for (auto _ : state) {
        Ptr p = NewPtr(256);
        benchmark::DoNotOptimize(p);
        DisposePtr(p);
    }
}
BENCHMARK(BM_NewDisposePtr);

static void BM_NewDisposeInFullTable(benchmark::State &state)
{
    memory_free_all();
    std::vector<Ptr> held;
    for (int i = 0; i < PTRARRAYSIZE - 1; ++i)
        held.push_back(NewPtr(16));
    for (auto _ : state) {
        Handle h = NewHandle(256);
        benchmark::DoNotOptimize(h);
        DisposeHandle(h);
    }
    memory_free_all();
}
BENCHMARK(BM_NewDisposeInFullTable);

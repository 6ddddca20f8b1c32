// Cost of taking and returning nodes, and of one pool growth.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/pool.h"

static void BM_NewDestroy(benchmark::State &state)
{
    VornMemory_Shutdown();
    VornMemory_Init();
    for (auto _ : state) {
        Node n = newOrlan(NOTE, 0);
        benchmark::DoNotOptimize(n);
        destroyOrlan(n);
    }
    VornMemory_Shutdown();
}
BENCHMARK(BM_NewDestroy);

// Takes a batch of nodes and frees it as one list.
static void BM_TakeBatchFreeList(benchmark::State &state)
{
    VornMemory_Shutdown();
    VornMemory_Init();
    const int batch = int(state.range(0));
    for (auto _ : state) {
        Node first = newOrlan(NOTE, 0), last = first;
        for (int i = 1; i < batch; ++i) {
            Node n = newOrlan(NOTE, 0);
            set_next(last, n);
            set_back(n, last);
            last = n;
        }
        destroy_Orlan_list(first);
    }
    state.SetItemsProcessed(state.iterations() * batch);
    VornMemory_Shutdown();
}
BENCHMARK(BM_TakeBatchFreeList)->Arg(1000)->Arg(30000);

// One growth: the node that crosses the low-water mark pays for threading
// 32,764 new nodes.
static void BM_Growth(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        VornMemory_Shutdown();
        VornMemory_Init();
        while (freeCount > POOL_LOW_WATER)
            newOrlan(NOTE, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(newOrlan(NOTE, 0));
    }
    VornMemory_Shutdown();
}
BENCHMARK(BM_Growth)->Iterations(50);

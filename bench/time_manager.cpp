// Lateness of the Time Manager's one-shot task re-arming itself every
// 10 ms for 10 s, as the playback task does: p50, p99 and max in
// milliseconds (on an idle machine p99 should stay under 2 ms).
#include "toolbox/midi.h"
#include "toolbox/timer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

TMTask task;
std::vector<double> lateness_ms;
Clock::time_point first_due;
int runs_left = 0;
std::atomic<bool> done{false};

void tick(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t)
{
    Clock::time_point due = first_due + std::chrono::milliseconds(10) * lateness_ms.size();
    lateness_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
    if (--runs_left > 0)
        PrimeTime(&task, 10);
    else
        done = true;
}

void BM_TimerLateness(benchmark::State &state)
{
    for (auto _ : state) {
        lateness_ms.clear();
        lateness_ms.reserve(1000);
        runs_left = 1000;
        done = false;
        task = {};
        task.tmAddr = tick;
        first_due = Clock::now() + std::chrono::milliseconds(10);
        PrimeTime(&task, 10);
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::sort(lateness_ms.begin(), lateness_ms.end());
    auto at = [](double q) { return lateness_ms[size_t(q * double(lateness_ms.size() - 1))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = lateness_ms.back();
    MIDISignOut(0);
}
BENCHMARK(BM_TimerLateness)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

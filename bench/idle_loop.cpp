// What the running program costs while nobody uses it: the event loop's
// passes per second, the main thread's wake-ups per second and the CPU it
// takes, measured over one second of Qt's loop with no document open.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <sys/resource.h>

#include "model/pool.h"
#include "offscreen_app.h"
#include "shell/event_loop.h"

namespace {

double seconds(const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

void BM_IdleEventLoop(benchmark::State &state)
{
    QApplication &application = offscreen_app();
    VornMemory_Init();
    start_event_loop();
    double cpu = 0, wakeups = 0, passes = 0, wall = 0;
    for (auto _ : state) {
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        uint64_t passes_before = event_loop_passes;
        auto start = std::chrono::steady_clock::now();
        QTimer::singleShot(1000, &application, &QCoreApplication::quit);
        QApplication::exec();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        getrusage(RUSAGE_THREAD, &after);
        cpu += seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) - seconds(before.ru_stime);
        wakeups += double(after.ru_nvcsw + after.ru_nivcsw - before.ru_nvcsw - before.ru_nivcsw);
        passes += double(event_loop_passes - passes_before);
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["wakeups_per_s"] = wakeups / wall;
    state.counters["passes_per_s"] = passes / wall;
}

} // namespace

BENCHMARK(BM_IdleEventLoop)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

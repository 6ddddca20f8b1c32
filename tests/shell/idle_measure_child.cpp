// A measurement, not a test: tools/measure_idle.sh runs this child script
// of the test program under a virtual X server. It starts the program on
// the example, notes the time (and the CPU time) from the process's start
// to the first page drawn, lets the program settle, then reads the process's CPU time (all
// threads) from /proc over 30 s of idling and lists its threads. The lines
// go to standard output.
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/views.h"
#include "support/xvfb_child.h"
#include "toolbox/globals.h"

namespace {

// Seconds of CPU the process used, and seconds since it started, from
// /proc/self/stat (fields 14, 15 and 22; the name in field 2 may hold spaces).
void process_times(double *cpu, double *started)
{
    std::ifstream in("/proc/self/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0, start = 0;
    for (int n = 3; rest >> field; ++n) {
        if (n == 14)
            utime = std::stoull(field);
        else if (n == 15)
            stime = std::stoull(field);
        else if (n == 22) {
            start = std::stoull(field);
            break;
        }
    }
    const double tick = double(sysconf(_SC_CLK_TCK));
    *cpu = double(utime + stime) / tick;
    *started = double(start) / tick;
}

double uptime()
{
    double up = 0;
    std::ifstream("/proc/uptime") >> up;
    return up;
}

std::string thread_names()
{
    std::string names;
    if (DIR *dir = opendir("/proc/self/task")) {
        while (dirent *e = readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            std::string name;
            std::getline(std::ifstream(std::string("/proc/self/task/") + e->d_name + "/comm"), name);
            names += name + ",";
        }
        closedir(dir);
    }
    return names;
}

} // namespace

VORN_CHILD_SCRIPT(idle_measure_child)
{
    prepare_child_program("vorn-idle-measure-");
    const int seconds = qEnvironmentVariableIntValue("VORN_IDLE_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("VORN_IDLE_SECONDS")
                            : 30;
    auto *watch = new QTimer;
    QObject::connect(watch, &QTimer::timeout, [watch, seconds] {
        if (!MusicWindow || voice_count == 0 || PARTIALLY_FORMATTED || !MusicWindow->hwnd->isVisible())
            return;
        watch->stop();
        double cpu, started;
        process_times(&cpu, &started);
        std::printf("startup_to_page_s %.3f\n", uptime() - started);
        // User and system time: what a loaded machine does not stretch much.
        std::printf("startup_cpu_s %.3f\n", cpu);
        std::printf("threads_at_page %s\n", thread_names().c_str());
        QTimer::singleShot(3000, [seconds] {
            double cpu0, started0;
            process_times(&cpu0, &started0);
            const uint64_t passes0 = event_loop_passes;
            const auto wall0 = std::chrono::steady_clock::now();
            QTimer::singleShot(seconds * 1000, [=] {
                double cpu1, started1;
                process_times(&cpu1, &started1);
                const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
                std::printf("idle_cpu_percent %.3f\n", 100.0 * (cpu1 - cpu0) / wall);
                std::printf("idle_passes_per_s %.1f\n", double(event_loop_passes - passes0) / wall);
                std::printf("threads_idle %s\n", thread_names().c_str());
                std::fflush(stdout);
                std::_Exit(0);
            });
        });
    });
    watch->start(2);
    run_example_program();
}

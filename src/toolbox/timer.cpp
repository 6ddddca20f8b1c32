// Time Manager: one thread sleeps to absolute deadlines on the monotonic
// clock. Armed one-shot tasks run on that thread; the wake-up timer's ticks
// are posted to the interface thread, where G->timeProc runs.
#include "toolbox/timer.h"
#include "toolbox/midi.h"
#include "toolbox/midi_devices.h"
#include "toolbox/time_manager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// qType is read by the interface thread while the timer thread sets it.
void set_qtype(TMTask *task, int16_t value) { std::atomic_ref<int16_t>(task->qType).store(value); }

struct Armed {
    TMTask *task;
    Clock::time_point due;
};

class TimeManager {
public:
    ~TimeManager() { stop(); }

    bool prime(TMTask *task, int32_t ms)
    {
        std::lock_guard hold(lock);
        if (stopping)
            return false;
        Clock::time_point now = Clock::now();
        Clock::time_point due = now + milliseconds(std::max(ms, int32_t(0)));
        // A task re-arming itself counts from its own deadline, so its beat
        // does not drift by its lateness; after a long stall it starts anew.
        if (std::this_thread::get_id() == thread_id && running_due) {
            Clock::time_point beat = *running_due + milliseconds(std::max(ms, int32_t(0)));
            if (beat > now - milliseconds(100))
                due = beat;
        }
        if (!start_locked())
            return false;
        armed.push_back({task, due});
        wake.notify_one();
        return true;
    }

    bool set_period(uint32_t ms)
    {
        std::lock_guard hold(lock);
        period = milliseconds(ms);
        if (ms == 0)
            return true;
        if (stopping || !start_locked())
            return false;
        next_tick = Clock::now() + period;
        wake.notify_one();
        return true;
    }

    // Cancels every armed task and the wake-up timer, waits for a task that
    // runs, and ends the thread.
    void stop()
    {
        std::thread ending;
        {
            std::lock_guard hold(lock);
            for (const Armed &a : armed)
                set_qtype(a.task, 0);
            armed.clear();
            period = {};
            if (std::this_thread::get_id() == thread_id)
                return;  // asked from a task: nothing else is armed now
            stopping = true;
            ending.swap(thread);
            wake.notify_one();
        }
        if (ending.joinable())
            ending.join();
        std::lock_guard hold(lock);
        thread_id = {};
        stopping = false;
    }

private:
    std::mutex lock;
    std::condition_variable wake;
    std::thread thread;
    std::thread::id thread_id;
    bool stopping = false;
    std::vector<Armed> armed;
    milliseconds period{};
    Clock::time_point next_tick;
    std::optional<Clock::time_point> running_due;

    bool start_locked()
    {
        if (thread.joinable())
            return true;
        try {
            thread = std::thread([this] { run(); });
        } catch (const std::system_error &) {
            return false;
        }
        thread_id = thread.get_id();
        return true;
    }

    std::optional<Clock::time_point> next_deadline() const
    {
        std::optional<Clock::time_point> next;
        if (period.count())
            next = next_tick;
        for (const Armed &a : armed)
            if (!next || a.due < *next)
                next = a.due;
        return next;
    }

    void run()
    {
        // Deadlines of a few milliseconds need the processor promptly when
        // the machine is busy; where the system refuses, the thread runs
        // at normal priority.
        sched_param param{};
        param.sched_priority = 10;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
        std::unique_lock hold(lock);
        while (!stopping) {
            std::optional<Clock::time_point> next = next_deadline();
            if (!next) {
                wake.wait(hold);
                continue;
            }
            if (Clock::now() < *next) {
                wake.wait_until(hold, *next);
                continue;
            }
            Clock::time_point now = Clock::now();
            if (period.count() && next_tick <= now) {
                post_frame_message(USER_METRONOME, intptr_t(MIDIGetCurTime(0)));
                next_tick += period;
                if (next_tick <= now)
                    next_tick = now + period;  // ticks missed are not made up
            }
            auto due = std::find_if(armed.begin(), armed.end(), [&](const Armed &a) { return a.due <= now; });
            if (due == armed.end())
                continue;
            Armed task = *due;
            armed.erase(due);
            running_due = task.due;
            hold.unlock();
            // The owner may fill the record again while its task runs.
            std::atomic_ref<TimerProc>(task.task->tmAddr).load()(0, 0, 0, 0, 0);
            hold.lock();
            running_due.reset();
        }
    }
};

TimeManager &time_manager()
{
    static TimeManager manager;
    return manager;
}

}  // namespace

void PrimeTime(TMTask *task, int32_t ms)
{
    set_qtype(task, time_manager().prime(task, ms) ? -1 : 0);
}

bool set_wake_up_period(uint32_t ms) { return time_manager().set_period(ms); }

void stop_time_manager() { time_manager().stop(); }

uint32_t MIDIGetCurTime(int16_t)
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(Clock::now().time_since_epoch()).count());
}

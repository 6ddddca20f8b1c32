// Lateness of the MIDI timer task over 10 s while the queue is busy (a note
// queued every 2 ms, 20 ms ahead) and the interface thread is loaded (it
// computes between queueings, and takes and frees nodes). Reported, not
// asserted: tick_p99_ms should stay under 3 ms. The ticks are the passes
// of the task, seen as the first message of each pass at a capturing
// device (a pass later than 10 ms would read as early: the maximum says
// whether that happened); event lateness adds the 10 ms period's rounding.
#include "midi/midi_output.h"
#include "model/pool.h"
#include "shell/prefs.h"
#include "shell/startup.h"
#include "toolbox/midi_devices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Arrival {
    Clock::time_point at;
    uint8_t key;
};

class Timing : public MidiDevices, public MidiOutputDevice {
public:
    std::mutex lock;
    std::vector<Arrival> arrivals;
    std::vector<std::string> output_names() override { return {"Timing"}; }
    std::vector<std::string> input_names() override { return {}; }
    std::unique_ptr<MidiOutputDevice> open_output(int) override { return std::make_unique<Forward>(*this); }
    std::unique_ptr<MidiInputDevice> open_input(int, MidiInputOpen *result, int *) override
    {
        *result = MidiInputOpen::no_device;
        return nullptr;
    }
    MidiSend send_short(uint32_t word, int) override
    {
        std::lock_guard hold(lock);
        if ((word & 0xF0) == 0x90 && (word >> 16) != 0)
            arrivals.push_back({Clock::now(), uint8_t(word >> 8)});
        return MidiSend::sent;
    }
    MidiSend send_long(const uint8_t *, size_t) override { return MidiSend::sent; }

private:
    struct Forward : MidiOutputDevice {
        explicit Forward(Timing &t) : to(t) {}
        Timing &to;
        MidiSend send_short(uint32_t word, int count) override { return to.send_short(word, count); }
        MidiSend send_long(const uint8_t *b, size_t n) override { return to.send_long(b, n); }
    };
};

double at_quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[size_t(q * double(v.size() - 1))];
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_MidiTaskLateness(benchmark::State &state)
{
    VornMemory_Shutdown();
    VornMemory_Init();
    Timing timing;
    use_midi_devices(&timing);
    midi_driver_flags = {false, true, false};
    prefs.midi_route = 1;
    if (!midi_services_available()) {
        state.SkipWithError("no MIDI output");
        return;
    }
    install_midi_task();
    std::vector<double> event_late;
    for (auto _ : state) {
        Clock::time_point primed = Clock::now();
        prime_midi_task();
        Clock::time_point begin = Clock::now();
        uint32_t begin_ms = midi_clock_now();
        std::vector<std::pair<uint32_t, Clock::time_point>> due;  // queued time per note
        volatile double sink = 0;
        for (int i = 0; Clock::now() - begin < std::chrono::seconds(10); ++i) {
            uint32_t when = midi_clock_now() + 20;
            start_note_in_future(uint16_t((20 + i % 100) << 8), 100, PITCH_STANDARD, 0, 1, when);
            stop_note_in_future(uint16_t((20 + i % 100) << 8), PITCH_STANDARD, 0, 1, when + 1);
            due.push_back({when, begin + std::chrono::milliseconds(when - begin_ms)});
            // Load: about 2 ms of work, with nodes taken and freed.
            Clock::time_point until = Clock::now() + std::chrono::milliseconds(2);
            while (Clock::now() < until) {
                Node n = newOrlan(NOTE, 0);
                for (int k = 0; k < 200; ++k)
                    sink = sink + std::sqrt(double(k + i));
                destroyOrlan(n);
            }
        }
        stop_all_notes_in_future(midi_clock_now() + 40);
        while (std::atomic_ref<int16_t>(midi_task_record()->qType).load() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        future_queue_empty();

        std::lock_guard hold(timing.lock);
        // Passes: arrivals more than 3 ms apart start a new one.
        std::vector<Clock::time_point> ticks;
        for (const Arrival &a : timing.arrivals)
            if (ticks.empty() || a.at - ticks.back() > std::chrono::milliseconds(3))
                ticks.push_back(a.at);
        // The task keeps a 10 ms beat from its first deadline, 10 ms after
        // it was primed: a pass is late by its time past the last beat.
        std::vector<double> tick_late;
        for (Clock::time_point t : ticks)
            tick_late.push_back(std::fmod(ms(t - primed), 10.0));
        state.counters["tick_p50_ms"] = at_quantile(tick_late, 0.50);
        state.counters["tick_p99_ms"] = at_quantile(tick_late, 0.99);
        state.counters["tick_max_ms"] = at_quantile(tick_late, 1.0);
        state.counters["passes"] = double(ticks.size());
        for (size_t i = 0; i < timing.arrivals.size() && i < due.size(); ++i)
            event_late.push_back(ms(timing.arrivals[i].at - due[i].second));
        state.counters["event_p99_ms"] = at_quantile(event_late, 0.99);
    }
    MIDISignOut(0);
    use_midi_devices(nullptr);
    VornMemory_Shutdown();
}
BENCHMARK(BM_MidiTaskLateness)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

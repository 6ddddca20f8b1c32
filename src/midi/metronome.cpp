// The recording metronome's beat: the toolbox's wake-up with the MIDI
// services, otherwise the timer task keeps the next beat's time.
#include "midi/midi_output.h"

#include "shell/prefs.h"
#include "shell/startup.h"

#include <atomic>

namespace {

// Cleared by the timer task at a stop-all.
std::atomic<uint32_t> next_beat{0};

} // namespace

uint32_t metronome_next_beat() { return next_beat.load(); }
void clear_metronome_next_beat() { next_beat.store(0); }

void metronome_on_off(uint32_t period_ms, uint32_t start_time)
{
    if (midi_driver_flags.services && prefs.midi_route == 1) {
        MIDIWakeUp(0, start_time, period_ms, period_ms ? metronome_wakeup : nullptr);
        return;
    }
    if (period_ms) {
        prime_midi_task();
        // The period is the recording's beat interval.
        next_beat.store(midi_clock_now() + period_ms);
    } else {
        next_beat.store(0);
        stop_all_notes_in_future(midi_clock_now() + 10);
    }
}

// The 10 ms timer task that sends the queued events, and the MIDI clock.
#include "midi/midi_locks.h"
#include "midi/midi_output.h"
#include "midi/midi_services.h"

#include <atomic>

namespace {

TMTask midi_task = {0, 0, midi_timer_task, 0, 0, 0};

int16_t task_type() { return std::atomic_ref<int16_t>(midi_task.qType).load(); }

} // namespace

TMTask *midi_task_record() { return &midi_task; }

uint32_t midi_clock_now() { return MIDIGetCurTime(0); }

void install_midi_task()
{
    // The timer thread may be running the task now: it reads the procedure
    // and owns the type word, which stays as it is.
    std::atomic_ref<TimerProc>(midi_task.tmAddr).store(midi_timer_task);
    midi_task.tmWakeUp = 0;
    midi_task.tmReserved = 0;
}

void prime_midi_task()
{
    // Under the queue lock: the task clears its type word under the same
    // lock when it stops, so the two cannot cross.
    QueueHold hold;
    task_wanted();
    if (task_type() >= 0)
        PrimeTime(&midi_task, 10);
}

void midi_timer_task(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t)
{
    // At a stop-all send_due_events clears the type word itself.
    if (send_due_events(midi_clock_now()))
        PrimeTime(&midi_task, 10);
}

#pragma once
// Time Manager records.
#include <cstdint>

// The task procedure runs on the timer's own thread.
using TimerProc = void (*)(uint32_t timerId, uint32_t msg, uintptr_t user, uintptr_t dw1, uintptr_t dw2);

struct TMTask {
    uint32_t qLink;
    int16_t qType;  // -1 while armed, 0 when arming failed
    TimerProc tmAddr;
    int32_t tmCount;
    int32_t tmWakeUp;
    int32_t tmReserved;
};

// Arms a one-shot task: after ms milliseconds task->tmAddr runs once on the
// timer thread, with every argument 0. Sets qType to -1 when armed, 0 when
// not. Called from the task's own procedure, the deadline counts from the
// one that just fell due, so a task that re-arms itself keeps its beat.
// MIDISignOut cancels armed tasks and sets their qType to 0. The timer
// thread writes qType: other threads read it through std::atomic_ref. The
// timer thread reads tmAddr through std::atomic_ref, so the owner may store
// it the same way while the task runs.
void PrimeTime(TMTask *task, int32_t ms);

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

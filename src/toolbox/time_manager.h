#pragma once
// The Time Manager's thread as the MIDI calls use it (internal to the layer).
#include <cstdint>

// Starts (period nonzero) or stops the wake-up timer, whose ticks post
// USER_METRONOME to the interface thread; false when it cannot start.
bool set_wake_up_period(uint32_t ms);
// Cancels every armed task (their qType becomes 0) and the wake-up timer,
// waits for a task that runs, and ends the thread.
void stop_time_manager();

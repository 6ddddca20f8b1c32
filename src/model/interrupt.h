#pragma once
// The user-interrupt poll of long operations (formatting, playback
// preparation). Between polls the operation owns the program; the poll
// keeps idle work going and tells whether the user asked for attention.
#include <chrono>
#include <cstdint>

extern int16_t interrupt_off; // while set, check_interrupt never reports an interrupt

// 1 when a key press or mouse click (or, in note entry, played MIDI input)
// is waiting; the waiting input is not taken, the event loop handles it once
// the interrupted operation has returned.
int16_t check_interrupt();
// While on (a page is being formatted), the first poll asks the window
// system's queue and later ones only once every few milliseconds; idle work
// and played MIDI input are seen at every poll.
void ration_queue_looks(bool on);
// How long a rationed poll may go without asking the queue.
constexpr std::chrono::milliseconds queue_look_interval{4};
void disable_interrupt();
void enable_interrupt();
int16_t interrupt_disabled();

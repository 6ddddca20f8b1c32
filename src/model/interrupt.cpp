#include "model/interrupt.h"

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/view_state.h"
#include "shell/shell_services.h"
#include "toolbox/globals.h"

#include <chrono>

int16_t interrupt_off = 0;

namespace {
using Clock = std::chrono::steady_clock;
// Asking the window system's queue runs the toolkit's event loop once,
// which costs more than the formatting between two of a format's polls
// (thousands a page). While polls are rationed the queue is asked on the
// first poll and then at most once an interval: input waiting still
// interrupts within it, far below what a typist notices.
bool rationed = false;
Clock::time_point next_look;
} // namespace

void ration_queue_looks(bool on)
{
    rationed = on;
    next_look = Clock::time_point{};
}

int16_t check_interrupt()
{
    if (MODE == TEXT_MODE)
        text_idle();
    if (insertion_point)
        flash_tick();
    play_music(0, 0);
    ctrl_alt_hover();

    if (interrupt_off)
        return 0;
    // Played notes are only noticed here; entering them now would change
    // the piece under the operation that polls. The event loop enters them.
    if (MODE == MUSIC_MODE && !group_selected && G->midiInPacket.len != 0)
        return 1;
    if (rationed) {
        const Clock::time_point now = Clock::now();
        if (now < next_look)
            return 0;
        next_look = now + queue_look_interval;
    }
    // The toolbox holds the waiting input back until the event loop asks
    // for events again, once the interrupted operation has returned.
    EventRecord waiting;
    if (!EventAvail(mDownMask | keyDownMask, &waiting))
        return 0;
    if (MODE == TEXT_MODE || MODE == LINE_MODE || MODE == CURVE_MODE)
        return 1;
    adjust_menus('v');
    return 1;
}

void disable_interrupt() { interrupt_off = 1; }
void enable_interrupt() { interrupt_off = 0; }
int16_t interrupt_disabled() { return interrupt_off; }

#pragma once
// One piece of work at a time owns the program's state: a pass of the event
// loop, an event handler (a command, a click, a key), a format, an alert. While
// one runs, Qt's queue still has to run now and then (the interrupt poll, a
// modal dialog, an alert, a file or print dialog, a popup menu, a drag, the
// print abort check); from there no further pass of the event loop may
// start, and no event handler may run except where a loop hands events out
// on purpose (GetNextEvent, ModalDialog).
//
// The rules, for whoever lets Qt's queue run:
// - Open a PassGuard around work that reads or changes the piece, the views
//   or the page; passes and handlers already hold one, so nested work is
//   covered by the outermost.
// - The event loop asks pass_may_start() before a pass; when it refuses, the
//   function given to set_pass_resumer runs as soon as the last guard closes.
// - Events the program would receive (input, drawing, activation, closing,
//   resizing) are made by dispatch_event. They reach the handler at once
//   only from Qt's own loop with no guard open, or inside an
//   EventRoute(RouteEvents::deliver); under a guard, anywhere else, they wait
//   in order and the event loop's next GetNextEvent hands them out.
#include <cstdint>

class PassGuard {
public:
    PassGuard();
    ~PassGuard();
    PassGuard(const PassGuard &) = delete;
    PassGuard &operator=(const PassGuard &) = delete;
};

// No guard is open: a pass of the event loop may start now. A refusal is
// remembered for the resumer.
bool pass_may_start();
// How many guards are open.
int pass_guard_depth();
// Counts the times the first guard opened: work done under one count is one
// round (one pass, or one handler run from Qt's loop).
uint64_t pass_guard_round();
// Called once the last guard closes after pass_may_start() refused.
void set_pass_resumer(void (*resume)());
// An idle event loop sleeps until something is due. Whatever the next pass
// must see that no handled event announces (pointer moves, MIDI input, a
// clipboard change, a hand-over from a second start, events kept for the
// next pass) calls wake_passes(), which calls the function given here.
void set_pass_waker(void (*wake)());
void wake_passes();
// Work the event loop still has to do for what the user asked (a page left
// to format); a message that can wait waits for it. Without a probe, none.
void set_work_pending_probe(bool (*pending)());
bool work_pending();

// Where the events that dispatch_event makes go while Qt's queue runs.
enum class RouteEvents : uint8_t {
    // As in Qt's own loop: to the handler with no guard open, else kept
    // (the default, and what a handler's own work starts with).
    by_guard,
    // To the handler now (GetNextEvent, ModalDialog's loop).
    deliver,
    // Kept for the event loop's next GetNextEvent (every other loop).
    hold,
};

// Sets the route for the duration of the scope; the previous one returns
// after it.
class EventRoute {
public:
    explicit EventRoute(RouteEvents route);
    ~EventRoute();
    EventRoute(const EventRoute &) = delete;
    EventRoute &operator=(const EventRoute &) = delete;

private:
    RouteEvents saved;
};

// Whether an event made now reaches the handler at once.
bool events_delivered_now();

// Around a loop of Qt's that is no loop of the program (a file dialog, a
// print dialog, a popup menu, a message box): no pass starts inside, and
// the events made meanwhile wait for the next pass.
struct HeldLoop {
    PassGuard guard;
    EventRoute route{RouteEvents::hold};
};

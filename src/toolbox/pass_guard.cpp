/*
 * Counts open guards to keep passes of the event loop from nesting. A pass refused meanwhile is
 * remembered, and closing the outermost guard calls the resumer. Separately, a scoped route
 * decides whether events are delivered or kept, falling back on the guard count.
 */
#include "toolbox/pass_guard.h"

namespace {

int depth = 0;
uint64_t rounds = 0;
bool refused = false;
void (*resumer)() = nullptr;
void (*waker)() = nullptr;
bool (*work_probe)() = nullptr;

RouteEvents route = RouteEvents::by_guard;

} // namespace

PassGuard::PassGuard()
{
    if (depth++ == 0)
        ++rounds;
}

PassGuard::~PassGuard()
{
    if (--depth > 0 || !refused)
        return;
    // Cleared before the call: guards opened inside the resumer close through here too and would
    // otherwise call it again.
    refused = false;
    if (resumer)
        resumer();
}

bool pass_may_start()
{
    if (depth == 0)
        return true;
    refused = true;
    return false;
}

int pass_guard_depth() { return depth; }
uint64_t pass_guard_round() { return rounds; }
void set_pass_resumer(void (*resume)()) { resumer = resume; }
void set_pass_waker(void (*wake)()) { waker = wake; }
void set_work_pending_probe(bool (*pending)()) { work_probe = pending; }
bool work_pending() { return work_probe && work_probe(); }

void wake_passes()
{
    if (waker)
        waker();
}

EventRoute::EventRoute(RouteEvents r) : saved(route) { route = r; }
EventRoute::~EventRoute() { route = saved; }

bool events_delivered_now()
{
    switch (route) {
    case RouteEvents::deliver: return true;
    case RouteEvents::hold: return false;
    case RouteEvents::by_guard: break;
    }
    return depth == 0;
}

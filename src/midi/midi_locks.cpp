// The queue lock and the output lock, with the order between them checked.
#include "midi/midi_locks.h"

#include <cassert>

namespace {

std::mutex queue_lock;
std::recursive_mutex output_lock;
thread_local int output_depth = 0;

} // namespace

QueueHold::QueueHold()
{
    assert(output_depth == 0 && "the queue lock is taken before the output lock, never after");
    queue_lock.lock();
}

QueueHold::~QueueHold() { queue_lock.unlock(); }

OutputHold::OutputHold()
{
    output_lock.lock();
    ++output_depth;
}

OutputHold::~OutputHold()
{
    --output_depth;
    output_lock.unlock();
}

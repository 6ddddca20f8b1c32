#include "toolbox/memory.h"

#include "toolbox/utility.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

Ptr slots[PTRARRAYSIZE];
int current_index = 0;
// The MIDI timer thread may dispose blocks while the interface thread
// allocates; one lock keeps the table whole.
std::mutex slots_lock;

// Finds a free slot from the current index on, wrapping; -1 when all are taken.
int find_free_slot()
{
    for (int step = 0; step < PTRARRAYSIZE; ++step) {
        int i = (current_index + step) % PTRARRAYSIZE;
        if (!slots[i])
            return i;
    }
    return -1;
}

constexpr int table_full = -2;

// Fills a free slot with a new block; returns the slot index, table_full, or
// -1 when the allocator refused. A full table never hands out a taken slot.
int allocate_slot(size_t size)
{
    std::lock_guard lock(slots_lock);
    int i = find_free_slot();
    if (i < 0)
        return table_full;
    current_index = i;
    // A zero-sized request still gets a distinct block so that its slot
    // counts as occupied.
    Ptr block = static_cast<Ptr>(std::calloc(size ? size : 1, 1));
    if (!block)
        return -1;
    slots[i] = block;
    return i;
}

// The report is made outside the lock: a message sink may allocate.
int allocate_slot_reporting(size_t size)
{
    int i = allocate_slot(size);
    if (i == table_full)
        OutputMsg(nullptr, "NewPtr():\nPTRARRAYSIZE = %d is too small.\nCannot allocate memory.",
                  PTRARRAYSIZE);
    return i;
}

}  // namespace

Ptr NewPtr(size_t size)
{
    int i = allocate_slot_reporting(size);
    return i < 0 ? nullptr : slots[i];
}

Handle NewHandle(size_t size)
{
    int i = allocate_slot_reporting(size);
    return i < 0 ? nullptr : &slots[i];
}

void DisposePtr(Ptr p)
{
    if (!p)
        return;  // nothing was allocated, nothing to free
    std::unique_lock lock(slots_lock);
    for (int step = 0; step < PTRARRAYSIZE; ++step) {
        int i = (current_index - step + PTRARRAYSIZE) % PTRARRAYSIZE;
        if (slots[i] == p) {
            std::free(p);
            slots[i] = nullptr;
            return;
        }
    }
    lock.unlock();
    OutputMsg(nullptr, "DisposePtr():\nPointer %lX is not contained in the allocation array.",
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
}

void DisposeHandle(Handle h)
{
    DisposePtr(h ? *h : nullptr);
}

OSErr PtrToHand(const void *src, Handle *h, size_t size)
{
    Handle made = NewHandle(size);
    if (!made)
        return memFullErr;
    if (size)
        std::memcpy(*made, src, size);
    *h = made;
    return noErr;
}

void memory_reset()
{
    std::lock_guard lock(slots_lock);
    for (Ptr &slot : slots)
        slot = nullptr;
    current_index = 0;
}

void memory_free_all()
{
    std::lock_guard lock(slots_lock);
    for (Ptr &slot : slots) {
        std::free(slot);
        slot = nullptr;
    }
    current_index = 0;
}

int memory_blocks_in_use()
{
    std::lock_guard lock(slots_lock);
    int n = 0;
    for (Ptr slot : slots)
        n += slot != nullptr;
    return n;
}

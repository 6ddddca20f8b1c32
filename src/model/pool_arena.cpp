// Where pool blocks come from by default: address space taken in runs of 64
// blocks, each run aligned to 2 MB and offered huge pages. A large document
// fills the pool at a page fault per 2 MB instead of per 4 KB, and faulting
// in fresh pages cost the reader more than reading its records did.
#include "model/pool_arena.h"
#include "model/pool.h"

#include <sys/mman.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

constexpr size_t BLOCK_SPAN = size_t(1) << 20; // one block, at least POOL_BLOCK_BYTES
constexpr size_t HUGE_PAGE = size_t(2) << 20;
constexpr int BLOCKS_PER_RUN = 64;
constexpr size_t RUN_BYTES = BLOCK_SPAN * BLOCKS_PER_RUN;
static_assert(POOL_BLOCK_BYTES <= BLOCK_SPAN && HUGE_PAGE % BLOCK_SPAN == 0);

struct Run {
    char *base;
    uint64_t used; // a bit per block
};
std::vector<Run> runs;

// A run of address space aligned to a huge page; the ends mapped only to
// reach the alignment are given back at once.
char *map_run()
{
    const size_t span = RUN_BYTES + HUGE_PAGE;
    void *mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    char *raw = static_cast<char *>(mapped);
    char *base = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(raw) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1));
    if (base > raw)
        munmap(raw, size_t(base - raw));
    if (char *end = base + RUN_BYTES; end < raw + span)
        munmap(end, size_t(raw + span - end));
#ifdef MADV_HUGEPAGE
    madvise(base, RUN_BYTES, MADV_HUGEPAGE); // only advice: without huge pages the run still works
#endif
    return base;
}

} // namespace

void *pool_arena_block(size_t bytes)
{
    if (bytes > BLOCK_SPAN)
        return nullptr;
    for (Run &run : runs)
        if (run.used != ~uint64_t(0)) {
            const int slot = std::countr_one(run.used);
            run.used |= uint64_t(1) << slot;
            return run.base + size_t(slot) * BLOCK_SPAN;
        }
    char *base = map_run();
    if (!base)
        return nullptr;
    runs.push_back({base, 1});
    return base;
}

void pool_arena_release(void *block)
{
    char *at = static_cast<char *>(block);
    for (Run &run : runs) {
        if (at < run.base || at >= run.base + RUN_BYTES)
            continue;
        const int slot = int((at - run.base) / BLOCK_SPAN);
        run.used &= ~(uint64_t(1) << slot);
        // The memory goes back to the system a whole huge page at a time,
        // so that a page split in two never forces small pages on the next
        // document.
        const int pair = slot & ~1;
        if (!(run.used >> pair & 3))
            madvise(run.base + size_t(pair) * BLOCK_SPAN, HUGE_PAGE, MADV_DONTNEED);
        return;
    }
}

// The program's pictures are blocks of megabytes: the offscreen page, the
// port image of every window and dialog, the toolkit's backing stores and
// the print job's buffers. Left to itself the allocator maps each such
// block fresh and unmaps it when freed, so every picture made again (a
// window resized, a page scaled for printing, a dialog opened) touches new
// memory a 4 KB page at a time. On the virtual machines the program is
// measured on a page fault costs about 12 us: opening a new piece faulted
// in about 3,500 pages, a fifth of the whole job of importing and printing
// a piece. Kept in the heap and backed by 2 MB pages, the same pictures
// cost a few dozen faults, and a picture made again reuses memory already
// there.
#include "toolbox/heap_pages.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr size_t MB = size_t(1) << 20;
constexpr size_t HUGE_PAGE = 2 * MB;
// The allocator's largest threshold for mapping a block on its own.
constexpr int LARGEST_HEAP_BLOCK = 32 << 20;
// Freed memory above this at the heap's top goes back to the system.
constexpr int KEPT_FREE = 128 << 20;
// What the heap grows by beyond a request, and so what the huge pages cover.
constexpr int HEAP_STEP = 64 << 20;

// Held for good, and volatile: a block never read is otherwise never asked for.
void *volatile below_huge_pages = nullptr;

// The sanitizer's allocator keeps its own heap (GCC names the build so).
#ifdef __SANITIZE_ADDRESS__
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
} // namespace

bool keep_pictures_in_a_huge_page_heap()
{
    if (SANITIZED)
        return false;
    const bool taken = mallopt(M_MMAP_THRESHOLD, LARGEST_HEAP_BLOCK) == 1 && mallopt(M_TRIM_THRESHOLD, KEPT_FREE) == 1 &&
                       mallopt(M_TOP_PAD, HEAP_STEP) == 1;
    if (!taken)
        return false;
    // Grow the heap by its step now, so that the advice covers the memory
    // the pictures will take; where huge pages are off the advice is refused
    // and the heap works as before. The block asked for reaches just past
    // the heap's free top: its end, where the allocator writes the next
    // block's header, stays below the huge pages. A 2 MB range touched once
    // in 4 KB pages keeps them for good.
    const size_t top_size = mallinfo2().keepcost;
    const auto before = uintptr_t(sbrk(0)), top = before - top_size;
    const size_t reach = top_size + 4096;
    // Volatile: a block freed unused is otherwise never asked for.
    void *volatile grow = std::malloc(reach);
    const auto after = uintptr_t(sbrk(0));
    std::free(grow);
    const uintptr_t touched = top + reach + 64;
    const uintptr_t begin = (touched + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1), end = after & ~(HUGE_PAGE - 1);
    if (end > begin && madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE) == 0) {
        // The free top below the first huge page would still be handed out
        // first and touched 4 KB at a time (up to 2 MB, wherever the system
        // placed the heap): a block held for good takes it, untouched and so
        // never given memory, and the blocks asked for next come from huge
        // pages.
        if (begin > top + 64 * 1024)
            below_huge_pages = std::malloc(begin - top - 64);
    }
    return true;
}

// The pool's own block source: whole blocks, reused when returned, and a
// second run of address space once the first is full.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "model/pool.h"
#include "model/pool_arena.h"

namespace {

constexpr uintptr_t MEGABYTE = uintptr_t(1) << 20;

TEST(PoolArena, BlocksAreWholeDistinctAndReusedWhenReturned)
{
    EXPECT_EQ(pool_arena_block(POOL_BLOCK_BYTES * 2), nullptr) << "no block is larger than a block";

    // More than one run's worth, each block written end to end.
    std::vector<void *> blocks;
    std::set<uintptr_t> starts;
    for (int i = 0; i < 70; ++i) {
        void *b = pool_arena_block(POOL_BLOCK_BYTES);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % MEGABYTE, 0u);
        std::memset(b, 0xA5, POOL_BLOCK_BYTES);
        starts.insert(reinterpret_cast<uintptr_t>(b));
        blocks.push_back(b);
    }
    EXPECT_EQ(starts.size(), blocks.size());
    for (auto it = starts.begin(); std::next(it) != starts.end(); ++it)
        EXPECT_GE(*std::next(it) - *it, MEGABYTE) << "blocks never overlap";
    EXPECT_EQ(static_cast<unsigned char *>(blocks[3])[POOL_BLOCK_BYTES - 1], 0xA5) << "a later block left it alone";

    // Returned blocks are handed out again, a lone one and a whole pair.
    for (int i : {5, 10, 11})
        pool_arena_release(blocks[size_t(i)]);
    std::set<void *> again;
    for (int i = 0; i < 3; ++i)
        again.insert(pool_arena_block(POOL_BLOCK_BYTES));
    EXPECT_EQ(again, (std::set<void *>{blocks[5], blocks[10], blocks[11]}));
    for (void *b : blocks)
        pool_arena_release(b);
}

// The pool itself on the arena, as the program runs it: growing past the
// first block and starting again after a shutdown.
TEST(PoolArena, ThePoolGrowsAndStartsAgainOnIt)
{
    auto *allocator = pool_block_allocator;
    auto *release = pool_block_release;
    pool_block_allocator = pool_arena_block;
    pool_block_release = pool_arena_release;
    VornMemory_Shutdown();
    for (int round = 0; round < 2; ++round) {
        VornMemory_Init();
        ASSERT_EQ(pool_block_count, 1);
        std::vector<Node> taken;
        for (int i = 0; i < 3 * POOL_GROWTH_NODES; ++i)
            taken.push_back(newOrlan(NOTE, 0));
        EXPECT_GE(pool_block_count, 4);
        EXPECT_EQ(total_Orlan_count - freeCount, int32_t(taken.size()) + 5) << "the default nodes and ours";
        for (Node n : taken)
            destroyOrlan(n);
        VornMemory_Shutdown();
    }
    pool_block_allocator = allocator;
    pool_block_release = release;
}

} // namespace

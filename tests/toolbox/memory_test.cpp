#include "messages.h"

#include "toolbox/memory.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Other parts of the layer may hold blocks of their own while these tests
// run, so each test counts from what is in use and frees only its blocks.
class MemoryTest : public ToolboxMessages {
protected:
    int baseline = 0;
    void SetUp() override
    {
        ToolboxMessages::SetUp();
        baseline = memory_blocks_in_use();
    }
    void TearDown() override
    {
        EXPECT_EQ(memory_blocks_in_use(), baseline);
        ToolboxMessages::TearDown();
    }
    // Takes every free slot.
    std::vector<Ptr> fill_table()
    {
        std::vector<Ptr> blocks;
        for (int i = memory_blocks_in_use(); i < PTRARRAYSIZE; ++i)
            blocks.push_back(NewPtr(8));
        return blocks;
    }
    static constexpr const char *full_message =
        "NewPtr():\nPTRARRAYSIZE = 128 is too small.\nCannot allocate memory.";
};

TEST_F(MemoryTest, BlocksAreZeroFilledAndHandlesNameTheirSlot)
{
    Ptr p = NewPtr(64);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(p[i], 0);
    Handle h = NewHandle(16);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(*h, nullptr);
    EXPECT_NE(*h, p);
    (*h)[15] = 7;
    EXPECT_EQ(memory_blocks_in_use(), baseline + 2);
    DisposeHandle(h);
    EXPECT_EQ(*h, nullptr) << "the slot is emptied";
    EXPECT_EQ(memory_blocks_in_use(), baseline + 1);
    DisposePtr(p);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MemoryTest, FullTableRefusesWithoutTouchingOccupiedSlots)
{
    std::vector<Ptr> blocks = fill_table();
    for (Ptr p : blocks)
        ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i][0] = char(i + 1);

    EXPECT_EQ(NewPtr(8), nullptr);
    EXPECT_EQ(NewHandle(8), nullptr);
    Handle h = reinterpret_cast<Handle>(0x1);
    const char src[8] = "copied";
    EXPECT_EQ(PtrToHand(src, &h, sizeof src), memFullErr);
    EXPECT_EQ(h, reinterpret_cast<Handle>(0x1)) << "no handle is handed out";
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], full_message);

    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(blocks[i][0], char(i + 1)) << "block " << i << " was overwritten";

    // One free slot, wherever it is, is found by the wrap-around search.
    DisposePtr(blocks[5]);
    Handle again = NewHandle(8);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ((*again)[0], 0);
    EXPECT_EQ(memory_blocks_in_use(), PTRARRAYSIZE);
    blocks[5] = *again;
    for (Ptr p : blocks)
        DisposePtr(p);
}

TEST_F(MemoryTest, SearchWrapsAroundFromTheCurrentIndex)
{
    std::vector<Handle> handles;
    for (int i = memory_blocks_in_use(); i < PTRARRAYSIZE; ++i)
        handles.push_back(NewHandle(4));
    // Where the fill ended depends on where earlier allocations left the
    // index: put it on the highest slot (the only one free is taken), so
    // that the lowest one lies behind it and finding that again needs the
    // search to wrap around.
    Handle highest = *std::max_element(handles.begin(), handles.end());
    Handle lowest = *std::min_element(handles.begin(), handles.end());
    ASSERT_LT(lowest, highest);
    DisposeHandle(highest);
    EXPECT_EQ(NewHandle(4), highest);
    DisposeHandle(lowest);
    Handle next = NewHandle(4);
    EXPECT_EQ(next, lowest) << "the freed slot behind the index is reused";
    EXPECT_TRUE(messages.empty());
    for (Handle h : handles)
        DisposeHandle(h);
}

TEST_F(MemoryTest, DisposingAnUnknownPointerReportsAndFreesNothing)
{
    Ptr p = NewPtr(4);
    DisposePtr(p);
    DisposePtr(p);  // twice
    char local = 0;
    DisposePtr(&local);
    ASSERT_EQ(messages.size(), 2u);
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "DisposePtr():\nPointer %lX is not contained in the allocation array.",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
    EXPECT_EQ(messages[0], expected);
}

TEST_F(MemoryTest, PtrToHandCopiesIntoItsOwnBlock)
{
    const char src[] = "abcdef";
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(src, &h, sizeof src), noErr);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(*h, "abcdef");
    EXPECT_NE(static_cast<const void *>(*h), static_cast<const void *>(src));
    DisposeHandle(h);
}

}  // namespace

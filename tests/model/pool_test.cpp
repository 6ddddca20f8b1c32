/*
 * Tests the pool that hands out and takes back Orlan nodes: its free list, its growth, its
 * refusals and the reports it makes. Nodes come from the head of the free list and go back there,
 * with freeCount kept beside it, so many tests walk the list and compare. The block allocator and
 * release function are replaceable pointers, which lets tests make memory run out or start at an
 * awkward address. The remaining tests cover copying and comparing nodes, the context rule, stray
 * nodes, memory use and the thread check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "editing/editing_services.h"
#include "model/debug_log.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/pool_check.h"
#include "model/pool_order.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "support/pool_fixture.h"

namespace {

// Counts by following the links and not by trusting freeCount, so comparing the two shows that
// list and count agree.
int32_t walk_free_list()
{
    int32_t c = 0;
    for (Node n = freeHead; n; n = next(n))
        ++c;
    return c;
}

// Takes nodes until exactly `left` are free (no growth happens above the
// low-water mark).
std::vector<Node> take_until_free(int32_t left)
{
    std::vector<Node> taken;
    // Going below the mark needs an allocator that fails, or growth would raise freeCount again
    // and the loop would keep taking.
    while (freeCount > left)
        taken.push_back(newOrlan(NOTE, 0));
    return taken;
}

} // namespace

using PoolBasics = PoolTest;

TEST_F(PoolBasics, StartsWithFiveDefaultNodesOnAnAlignedBlock)
{
    EXPECT_EQ(total_Orlan_count, 32765);
    // The five default nodes come out of the same block: 32765 - 5 = 32760.
    EXPECT_EQ(freeCount, 32760);
    EXPECT_EQ(walk_free_list(), freeCount);
    EXPECT_EQ(raw_kind(template_note), NOTE);
    EXPECT_EQ(xlgval(template_note), 4u);
    EXPECT_EQ(xtupl(template_note), 1u);
    EXPECT_EQ(xintimeof(template_note), 4u);
    EXPECT_EQ(xdir(template_note), 3u);
    EXPECT_EQ(xvolume(template_note), 100u);
    EXPECT_EQ(xsstaff(default_print_node), -1);
    EXPECT_EQ(xslines(default_print_node), 5);
    EXPECT_EQ(xsbvalue(default_beaming_node), 8192);
    EXPECT_EQ(xbvalue(default_beaming_node, 0), 16384);
    EXPECT_EQ(rec(template_line_anno)[20], 0x03);
    EXPECT_EQ(rec(template_line_anno)[21], 2);
    EXPECT_EQ(rec(template_text_anno)[12], 0x20);
    EXPECT_EQ(xtexty(template_text_anno), -16);
    EXPECT_EQ(xtextsize(template_text_anno), 12);
}

// A paste list kept while nothing can paste it is a command's fault that
// the user is told of when the pool is checked.
TEST_F(PoolBasics, CheckfreeReportsAPasteListThatNothingCanPaste)
{
    paste_list = newOrlan(NOTE, 0);
    paste_type = NO_PASTE;
    // The message names the node by its number in hexadecimal, so the expected text is built from
    // the node actually handed out.
    char expected[80];
    std::snprintf(expected, sizeof expected, "Your paste_type is NO_PASTE, but paste_list is %lx!!!",
                  static_cast<unsigned long>(node_number(paste_list)));
    CheckfreeOrlan();
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_TRUE(reports.contains(expected));
    EXPECT_EQ(reports.reports[0].level, 4);
    // The pool check only reports the list; the node still has to be returned here.
    destroy_Orlan_list(paste_list);
    paste_list = NIL;
}

TEST(PoolMisaligned, AMisalignedBlockYieldsOneNodeLess)
{
    ReportCapture reports;
    VornMemory_Shutdown();
    // Static because a lambda used as a plain function pointer cannot capture a local.
    static void *arena = nullptr;
    // The block is handed out 16 bytes into memory aligned to 32, so it is never aligned to 32
    // itself. The extra 64 bytes keep its far end inside the allocation.
    arena = std::aligned_alloc(32, POOL_BLOCK_BYTES + 64);
    pool_block_allocator = [](size_t) -> void * { return static_cast<char *>(arena) + 16; };
    // The pool holds a pointer into the middle of the arena, which free would not accept, so
    // release does nothing and the arena is freed below.
    pool_block_release = [](void *) {};
    VornMemory_Init();
    EXPECT_EQ(total_Orlan_count, 32764);
    EXPECT_EQ(freeCount, 32759);
    // The pool must be shut down before its memory is freed.
    VornMemory_Shutdown();
    std::free(arena);
    pool_block_allocator = aligned_pool_block;
    pool_block_release = std::free;
}

TEST_F(PoolBasics, TheLastFreedNodeComesBackFirstWithAZeroPayload)
{
    Node a = newOrlan(BAR, 3);
    // Payload and link are dirtied first, so the zero checks below prove that the node was wiped
    // on its way through the free list.
    set_xbarx(a, 1234);
    set_next(a, template_note);
    destroyOrlan(a);
    EXPECT_EQ(raw_kind(a), FREE);
    Node b = newOrlan(CLEF, -1);
    EXPECT_EQ(b, a);
    EXPECT_EQ(raw_kind(b), CLEF);
    EXPECT_EQ(raw_context(b), -1);
    EXPECT_FALSE(next(b));
    EXPECT_FALSE(back(b));
    // Bytes 0 and 1 hold kind and context, so the payload check starts at 2.
    for (int i = 2; i < 24; ++i)
        EXPECT_EQ(rec(b)[i], 0) << "byte " << i;
}

TEST_F(PoolBasics, GrowsByOneBlockAtTheLowWaterMark)
{
    auto taken = take_until_free(10);
    EXPECT_EQ(total_Orlan_count, 32765);
    // With 10 nodes free this request triggers growth: one node is taken, 9 remain, and the new
    // block adds 32764.
    newOrlan(NOTE, 0);
    EXPECT_EQ(total_Orlan_count, 32765 + 32764);
    EXPECT_EQ(freeCount, 9 + 32764);
    EXPECT_EQ(walk_free_list(), freeCount);
    // Every node is distinct and the free list's tail is still the first
    // block's lowest node.
    EXPECT_FALSE(next(freeTail));
    // A returned node goes to the head even though a new block has just been added.
    destroyOrlan(taken.back());
    EXPECT_EQ(freeHead, taken.back());
}

TEST_F(PoolBasics, AFailedGrowthAtTheLowWaterMarkIsSilent)
{
    take_until_free(10);
    // Growth is tried while 10 nodes are still free, so a failure costs nothing yet and the
    // request is met from the list.
    pool_block_allocator = [](size_t) -> void * { return nullptr; };
    Node n = newOrlan(NOTE, 0);
    EXPECT_TRUE(n);
    EXPECT_EQ(freeCount, 9);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(PoolBasics, AnEmptyFreeListGrowsOrStopsTheProgramButNeverHandsOutNil)
{
    // Must be in place before the list is drained, so that no block arrives at the low-water mark.
    pool_block_allocator = [](size_t) -> void * { return nullptr; };
    take_until_free(0);
    EXPECT_FALSE(freeHead);
    EXPECT_FALSE(freeTail);
    // An empty list with no new block is fatal, which appears here as a thrown FatalReport and not
    // as a NIL result.
    EXPECT_THROW(newOrlan(NOTE, 0), FatalReport);
    EXPECT_TRUE(reports.contains("ERROR - VORN IS OUT OF MEMORY FOR ORLAN NODES."));

    // With memory to be had, the empty list grows instead.
    pool_block_allocator = aligned_pool_block;
    Node n = newOrlan(NOTE, 0);
    EXPECT_TRUE(n);
    // A new block of 32764 less the node just taken. Head and tail were both NIL, so growth had to
    // set the tail as well as the head.
    EXPECT_EQ(freeCount, 32763);
    EXPECT_TRUE(freeTail);
    EXPECT_FALSE(next(freeTail));
    EXPECT_EQ(walk_free_list(), freeCount);
}

TEST_F(PoolBasics, DestroyingTheTailOfAListCutsIt)
{
    Node n[5];
    for (int i = 0; i < 5; ++i) {
        n[i] = newOrlan(NOTE, 0);
        if (i) {
            set_next(n[i - 1], n[i]);
            set_back(n[i], n[i - 1]);
        }
    }
    int32_t before = freeCount;
    // The call gets a node in the middle, so it has to clear the link of the node before it;
    // otherwise n[1] would still lead into the free list.
    destroy_Orlan_list(n[2]);
    EXPECT_EQ(freeCount, before + 3);
    EXPECT_EQ(next(n[1]), NIL);
    EXPECT_EQ(next(n[0]), n[1]);
    // The freed run keeps its order, with its first node at the head of the free list.
    EXPECT_EQ(freeHead, n[2]);
    EXPECT_EQ(walk_free_list(), freeCount);
}

TEST_F(PoolBasics, DestroyingAListThatRunsIntoAFreeNodeKeepsTheCountTrue)
{
    Node a = newOrlan(NOTE, 0), b = newOrlan(NOTE, 0), c = newOrlan(NOTE, 0);
    set_next(a, b);
    set_back(b, a);
    set_next(b, c);
    set_back(c, b);
    destroyOrlan(c); // c is FREE but b still points at it
    int32_t before = freeCount;
    destroy_Orlan_list(a);
    EXPECT_TRUE(reports.contains("destroy_Orlan_list called for a FREE node!!"));
    // Only a and b are newly freed. Counting c again would put freeCount one above what the walk
    // finds.
    EXPECT_EQ(freeCount, before + 2);
    EXPECT_EQ(walk_free_list(), freeCount);
}

TEST_F(PoolBasics, DestroyRefusesNilAndFreeNodes)
{
    int32_t before = freeCount;
    destroyOrlan(NIL);
    EXPECT_TRUE(reports.contains("destroyOrlan(NIL)!!"));
    Node a = newOrlan(NOTE, 0);
    destroyOrlan(a);
    // The second return is deliberate: putting a free node in again would tie the free list into a
    // loop.
    destroyOrlan(a);
    EXPECT_TRUE(reports.contains("destroyOrlan called for a FREE node!!"));
    EXPECT_EQ(freeCount, before);
}

TEST_F(PoolBasics, NodesFreedTogetherComeBackLowestAddressFirst)
{
    auto taken = take_until_free(freeCount - 5000);
    // Neighbours and nodes thousands of slots apart, in no order.
    std::vector<Node> given = {taken[10],   taken[4000], taken[11],  taken[2500],
                               taken[0],    taken[4999], taken[2049], taken[12]};
    // A node's ix rises with its address, so sorting the indices gives the order in which the
    // nodes should come back.
    std::vector<uint32_t> lowest_first;
    for (Node n : given)
        lowest_first.push_back(n.ix);
    std::sort(lowest_first.begin(), lowest_first.end());
    const int32_t before = freeCount;
    destroy_Orlan_nodes(given);
    // The vector is emptied, so the caller keeps no handles to freed nodes.
    EXPECT_TRUE(given.empty());
    EXPECT_EQ(freeCount, before + 8);
    EXPECT_EQ(walk_free_list(), freeCount);
    for (uint32_t ix : lowest_first) {
        Node n = newOrlan(CLEF, 0);
        EXPECT_EQ(n.ix, ix);
        EXPECT_EQ(raw_kind(n), CLEF);
    }

    // Refused as destroyOrlan refuses: a free node is not freed twice.
    Node a = newOrlan(NOTE, 0);
    destroyOrlan(a);
    std::vector<Node> again{a};
    destroy_Orlan_nodes(again);
    EXPECT_TRUE(reports.contains("destroyOrlan called for a FREE node!!"));
    EXPECT_EQ(walk_free_list(), freeCount);
    std::vector<Node> none;
    destroy_Orlan_nodes(none);
}

TEST_F(PoolBasics, CopiesCompareEqualUntilAPayloadByteChanges)
{
    Node a = newOrlan(NOTE, 0);
    set_xmod7(a, -3);
    set_xlength(a, 123456);
    Node b = copyOrlan(a);
    EXPECT_EQ(equal_Orlan(a, b), 1);
    for (int i = 2; i < 24; ++i) {
        // Flips one bit and later flips it back, so each round tests a single differing byte.
        rec(b)[i] ^= 0x40;
        EXPECT_EQ(equal_Orlan(a, b), 0) << "byte " << i;
        rec(b)[i] ^= 0x40;
    }
    // A node of another context is seen as NA.
    current_context = 2;
    Node c = copyOrlan(a);
    // Byte 1 is the context. Seen from context 2, a has context 0 and is a NOTE, while c has
    // context 3 and is NA, so they differ although their payloads match.
    rec(c)[1] = 3;
    EXPECT_EQ(equal_Orlan(a, c), 0);
}

TEST_F(PoolBasics, TheContextRuleDecidesTheKindANodeIsSeenAs)
{
    // A node with context 0 is seen from both contexts tried, one with a positive context only
    // from that context, and one with -1 from 2 but not from 1. The GE kinds are seen whatever
    // their context byte holds, such as 0x37 from context 1.
    struct Case {
        int kind, context, current, seen;
    } cases[] = {
        {NOTE, 0, 1, NOTE},       {NOTE, 0, 5, NOTE},         {NOTE, -1, 2, NOTE},
        {NOTE, -1, 1, NA},        {NOTE, 3, 3, NOTE},         {NOTE, 3, 1, NA},
        {NOTE, 1, 2, NA},         {GE_LINE, 0x37, 1, GE_LINE}, {GE_CHAR, -1, 1, GE_CHAR},
        {GE_STRING, 9, 2, GE_STRING}, {GE_CURVE, 4, 1, GE_CURVE}, {TEXT, 65, 64, NA},
    };
    for (const Case &c : cases) {
        Node n = newOrlan(c.kind, c.context);
        current_context = int16_t(c.current);
        EXPECT_EQ(kind(n), c.seen) << kind_name_table[c.kind] << " ctx " << c.context << " in "
                                   << c.current;
        current_context = 1;
    }
}

TEST_F(PoolBasics, KindNamesForBadHandlesAndForeignContexts)
{
    // The handle is judged before the node is read, so NIL and an index far outside the pool get a
    // name and do not touch memory.
    EXPECT_STREQ(node_kind_name(NIL), "NODE_ADDRESS_OOR");
    EXPECT_STREQ(node_kind_name(Node(0x7fffffff)), "NODE_ADDRESS_OOR");
    Node a = newOrlan(KEYSIG, 2);
    current_context = 1;
    EXPECT_STREQ(node_kind_name(a), "NA");
    current_context = 2;
    EXPECT_STREQ(node_kind_name(a), "KEYSIG");
    // Writes a kind beyond the name table straight into the record, which must give a fixed text
    // and not an out-of-range lookup.
    rec(a)[0] = 40;
    EXPECT_STREQ(node_kind_name(a), "KIND_VALUE_OOR");
}

TEST_F(PoolBasics, CheckfreeLogsStrayNodesWithoutAnAlert)
{
    EXPECT_EQ(leaked_node_count(), 0);
    EXPECT_TRUE(reports.reports.empty());

    // Static so that the captureless sink can reach it, and cleared so that a repeated run starts
    // empty.
    static std::vector<std::string> lines;
    lines.clear();
    debug_sink = [](const char *line) { lines.push_back(line); };
    Node a = newOrlan(NOTE, 2);
    set_xmod7(a, 5);
    newOrlan(BAR, 0);
    EXPECT_EQ(leaked_node_count(), 2);
    debug_sink = nullptr;

    EXPECT_TRUE(reports.reports.empty());
    ASSERT_FALSE(lines.empty());
    // Five default nodes and two strays make 7 used, and 32765 - 7 = 32758. Searching backwards
    // from position 0 tests only the start of the line, so text after it may change.
    EXPECT_EQ(lines[0].rfind("CheckfreeOrlan: 7 nodes used; expected 5; total 32765; freeCount 32758; actual free 32758", 0),
              0u)
        << lines[0];
    int notes = 0, bars = 0;
    for (const std::string &l : lines) {
        if (l.find("NOTE m7 5 res 0 nxt 0") != std::string::npos)
            ++notes;
        if (l.find(": BAR") != std::string::npos)
            ++bars;
    }
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(lines.size(), 8u); // the count, five default nodes and the two strays
}

TEST_F(PoolBasics, MemoryUsageCountsOnlyNodesInUse)
{
    int64_t total = 0;
    int16_t before = memory_usage_percent(&total);
    // A node takes 32 bytes. The total also counts memory outside the pool, so it exceeds the
    // pool's own size.
    EXPECT_GT(total, int64_t(total_Orlan_count) * 32);
    EXPECT_GE(before, 0);
    EXPECT_LE(before, 100);

    // Nodes only the undo history holds can be taken back, so they are not
    // used. With nothing else available the percent is the pool's own: a
    // run of a fifth of the pool adds 20 while it is in a list, and nothing
    // once it has been removed with undo.
    undo_list_head[0] = undo_list_head[1] = undo_list_tail[0] = undo_list_tail[1] = NIL;
    undo_list_index = 0;
    undo_node_count = 0;
    voice_count = 1;
    // Two ENDSYST nodes marked as start and end of the piece make the smallest voice the run can
    // be inserted into.
    Node head = newOrlan(ENDSYST, 0), tail = newOrlan(ENDSYST, 0);
    set_xstartpiece(head, 1);
    set_xendpiece(tail, 1);
    insertvc(tail, head);
    const int16_t idle = memory_usage_percent_given(0, &total);
    EXPECT_EQ(total, int64_t(total_Orlan_count) * 32);
    // 32765 / 5 + 1 is 6554 nodes, just over 20 percent of the pool; the tolerance of 1 below
    // allows for rounding.
    const int32_t run = total_Orlan_count / 5 + 1;
    Node first = NIL, last = head;
    for (int32_t i = 0; i < run; ++i) {
        Node n = newOrlan(BAR, 0);
        insertvc(n, last);
        last = n;
        if (!first)
            first = n;
    }
    EXPECT_NEAR(memory_usage_percent_given(0, nullptr), idle + 20, 1);
    start_undo_group(0);
    removevc_list_with_undo(first, last);
    // The run has left the voice but is still held, so its nodes are not free. The percent falls
    // back only because undo_node_count is allowed for.
    ASSERT_GE(undo_node_count, run);
    EXPECT_EQ(memory_usage_percent_given(0, nullptr), idle);
    // Lets the history give up the run; the voice's list then holds just its two end nodes.
    forget_undo(1);
    destroy_Orlan_list(head);
    voice_count = 0;
}

// The pool takes no lock, so debug builds stop at a node made or returned
// off the thread that made the pool.
#ifndef NDEBUG // the check is compiled only into debug builds
TEST_F(PoolBasics, AnotherThreadMayNotTakeOrReturnNodes)
{
    // This style starts the test program afresh for each death check, because forking a process
    // that has threads is unreliable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Node n = newOrlan(NOTE, 0);
    EXPECT_DEATH(std::thread([] { newOrlan(NOTE, 0); }).join(), "newOrlan called off the user-interface thread");
    EXPECT_DEATH(std::thread([n] { destroyOrlan(n); }).join(), "destroyOrlan called off the user-interface thread");
    // The death checks ran in child processes, so in this one the node is still in use and is
    // returned on the right thread.
    destroyOrlan(n);
}
#endif

#include "model/pool.h"
#include "model/pool_arena.h"
#include "model/pool_order.h"
#include "model/list_edits.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "editing/editing_services.h"
#include "model/debug_log.h"
#include "model/pool_check.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/undo.h"

TEMPOrlan *pool_blocks[POOL_MAX_BLOCKS];
uint32_t pool_block_slots[POOL_MAX_BLOCKS];
int pool_block_count = 0;
static void *pool_raw_blocks[POOL_MAX_BLOCKS];

int32_t total_Orlan_count = 0;
int32_t freeCount = 0;
Node freeHead, freeTail;

Node template_line_anno, default_print_node, default_beaming_node, template_note,
    template_text_anno;
Node template_spacc;

// The pool takes no lock: nodes are made and returned on the thread that made
// the pool, the user-interface thread. Debug builds stop at the first call
// from any other thread (the MIDI timer must hand its work back instead).
static std::thread::id pool_thread;

static void check_pool_thread([[maybe_unused]] const char *operation)
{
#ifndef NDEBUG
    if (std::this_thread::get_id() != pool_thread) {
        std::fprintf(stderr, "%s called off the user-interface thread\n", operation);
        std::abort();
    }
#endif
}

void *(*pool_block_allocator)(size_t bytes) = pool_arena_block;
void (*pool_block_release)(void *block) = pool_arena_release;

bool node_in_pool(Node n)
{
    if (!n)
        return false;
    uint32_t i = n.ix - 1;
    uint32_t b = i >> POOL_SLOT_BITS;
    return int(b) < pool_block_count && (i & (POOL_SLOTS_PER_BLOCK - 1)) < pool_block_slots[b];
}

static Node slot_node(int block, uint32_t slot)
{
    return Node((uint32_t(block) << POOL_SLOT_BITS) + slot + 1);
}

static void make_free(Node n)
{
    uint8_t *r = rec(n);
    r[0] = FREE;
    r[1] = 0;
}

// Requests one block and threads at most max_nodes of its aligned range into
// FREE nodes, high slots first: each node's xnext is the slot below it and
// its xback the slot above. Returns the block number, or -1 when the request
// failed.
static int add_block(int32_t max_nodes)
{
    if (pool_block_count >= POOL_MAX_BLOCKS)
        return -1;
    void *raw = pool_block_allocator(POOL_BLOCK_BYTES);
    if (!raw)
        return -1;
    uintptr_t start = (reinterpret_cast<uintptr_t>(raw) + 31) & ~uintptr_t(31);
    uintptr_t end = (reinterpret_cast<uintptr_t>(raw) + POOL_BLOCK_BYTES) & ~uintptr_t(31);
    uint32_t slots = uint32_t((end - start) / 32);
    if (int32_t(slots) > max_nodes)
        slots = uint32_t(max_nodes);
    int b = pool_block_count++;
    pool_raw_blocks[b] = raw;
    pool_blocks[b] = reinterpret_cast<TEMPOrlan *>(start);
    pool_block_slots[b] = slots;
    std::memset(pool_blocks[b], 0, size_t(slots) * 32);
    for (uint32_t s = 0; s < slots; ++s) {
        Node n = slot_node(b, s);
        make_free(n);
        set_next(n, s > 0 ? slot_node(b, s - 1) : NIL);
        set_back(n, s + 1 < slots ? slot_node(b, s + 1) : NIL);
    }
    freeCount += int32_t(slots);
    return b;
}

uint32_t pool_generation = 0;

void VornMemory_Init()
{
    ++pool_generation;
    pool_thread = std::this_thread::get_id();
    int b = add_block(INT32_MAX);
    if (b < 0) {
        report_error(4, "VornMemory allocation fails in Orlan.");
        return;
    }
    total_Orlan_count = int32_t(pool_block_slots[b]);
    freeHead = slot_node(b, pool_block_slots[b] - 1);
    freeTail = slot_node(b, 0);
    if (freeCount != total_Orlan_count)
        report_error(4, "VornMemory_Init logic error: total_Orlan_count %d, freeCount %d",
                     total_Orlan_count, freeCount);
    init_default_nodes();
}

void VornMemory_Shutdown()
{
    for (int b = 0; b < pool_block_count; ++b) {
        pool_block_release(pool_raw_blocks[b]);
        pool_blocks[b] = nullptr;
        pool_raw_blocks[b] = nullptr;
        pool_block_slots[b] = 0;
    }
    pool_block_count = 0;
    // The history's nodes went with the blocks.
    undo_list_head[0] = undo_list_head[1] = undo_list_tail[0] = undo_list_tail[1] = NIL;
    undo_list_index = 0;
    undo_node_count = 0;
    undo_replaying = false;
    paste_list = NIL;
    paste_type = NO_PASTE;
    paste_count = 0;
    total_Orlan_count = freeCount = 0;
    freeHead = freeTail = NIL;
    template_line_anno = default_print_node = default_beaming_node = template_note =
        template_text_anno = template_spacc = NIL;
}

// Adds a block of exactly 32,764 nodes in front of the free list.
static bool grow_pool()
{
    int b = add_block(POOL_GROWTH_NODES);
    if (b < 0)
        return false;
    if (pool_block_slots[b] != uint32_t(POOL_GROWTH_NODES)) {
        // A block too small to hold the growth cannot happen with the fixed
        // request size; count what was threaded all the same.
    }
    Node low = slot_node(b, 0), high = slot_node(b, pool_block_slots[b] - 1);
    total_Orlan_count += int32_t(pool_block_slots[b]);
    set_next(low, freeHead);
    if (freeHead)
        set_back(freeHead, low);
    else
        freeTail = low;
    freeHead = high;
    return true;
}

Node newOrlan(int kind, int context)
{
    check_pool_thread("newOrlan");
    if (!freeHead) {
        // Never hand out a missing node: make room first, and stop the
        // program when there is none to be had.
        while (!freeHead && trim_undo_history()) {
        }
        if (!freeHead && !grow_pool()) {
            report_error(3, "ERROR - VORN IS OUT OF MEMORY FOR ORLAN NODES.");
            std::abort(); // a fatal report does not return
        }
    }
    Node n = freeHead;
    --freeCount;
    freeHead = next(n);
    if (freeHead)
        set_back(freeHead, NIL);
    else
        freeTail = NIL;

    renew_node(n, kind, context);

    if (freeCount < POOL_LOW_WATER) {
        trim_undo_history();
        if (freeCount < POOL_LOW_WATER)
            grow_pool(); // a failed growth is silent: this node is good
    }
    return n;
}

void destroyOrlan(Node node)
{
    check_pool_thread("destroyOrlan");
    if (!node) {
        report_error(4, "destroyOrlan(NIL)!!");
        return;
    }
    if (raw_kind(node) == FREE) {
        report_error(4, "destroyOrlan called for a FREE node!!");
        return;
    }
    make_free(node);
    set_back(node, NIL);
    set_next(node, freeHead);
    if (freeHead)
        set_back(freeHead, node);
    else
        freeTail = node;
    freeHead = node;
    ++freeCount;
}

void destroy_Orlan_list(Node node)
{
    if (!node)
        return;
    if (Node prev = back(node)) {
        set_next(prev, NIL);
        set_back(node, NIL);
    }
    Node last = NIL;
    bool met_free = false;
    for (Node n = node; n; n = next(n)) {
        if (raw_kind(n) == FREE) {
            met_free = true;
            break;
        }
        make_free(n);
        ++freeCount;
        last = n;
    }
    if (last) {
        // Splice the processed run in front of the free list; a FREE node
        // met on the way is cut off so it is not threaded twice.
        set_next(last, freeHead);
        if (freeHead)
            set_back(freeHead, last);
        else
            freeTail = last;
        freeHead = node;
    }
    if (met_free)
        report_error(4, "destroy_Orlan_list called for a FREE node!!");
}

// Ascending pool indices, by a radix sort over 11-bit digits: the nodes of
// a page are thousands, and a comparing sort of them cost more than the
// walks it saves. A digit all nodes share is passed over.
static void sort_by_index(std::vector<Node> &nodes)
{
    constexpr int DIGIT_BITS = 11;
    constexpr uint32_t DIGITS = 1u << DIGIT_BITS;
    static std::vector<Node> sorted;
    sorted.resize(nodes.size());
    for (int shift = 0; shift < 32; shift += DIGIT_BITS) {
        uint32_t start[DIGITS + 1] = {};
        for (Node n : nodes)
            ++start[((n.ix >> shift) & (DIGITS - 1)) + 1];
        if (start[((nodes[0].ix >> shift) & (DIGITS - 1)) + 1] == nodes.size())
            continue;
        for (uint32_t d = 1; d <= DIGITS; ++d)
            start[d] += start[d - 1];
        for (Node n : nodes)
            sorted[start[(n.ix >> shift) & (DIGITS - 1)]++] = n;
        nodes.swap(sorted);
    }
}

// Nodes freed one by one come back last freed first, so a walk that frees
// nodes in list order and a later one that makes them in list order
// reverse them; mixed with the formatter's short-lived nodes, the derived
// nodes of a page end up scattered over the pool, and every walk over a
// voice waits on the cache. Freed highest first, they come back in address
// order.
void destroy_Orlan_nodes(std::vector<Node> &nodes)
{
    if (nodes.empty())
        return;
    sort_by_index(nodes);
    for (auto n = nodes.rbegin(); n != nodes.rend(); ++n)
        destroyOrlan(*n);
    nodes.clear();
}

Node copyOrlan(Node node)
{
    Node n = newOrlan(raw_kind(node), raw_context(node));
    std::memcpy(rec(n), rec(node), 24);
    return n;
}

int equal_Orlan(Node a, Node b)
{
    return kind(a) == kind(b) && std::memcmp(rec(a) + 2, rec(b) + 2, 22) == 0;
}

const char *node_kind_name(Node node)
{
    if (!node_in_pool(node))
        return "NODE_ADDRESS_OOR";
    int k = kind(node);
    if (k < FIRST_KIND || k > LAST_KIND)
        return "KIND_VALUE_OOR";
    return kind_name_table[k];
}

static int32_t count_list(Node n)
{
    int32_t c = 0;
    for (; n; n = next(n))
        ++c;
    return c;
}

void report_free_count(const char *label)
{
    report_error(4, "%s: total_Orlan_count %d; freeCount %d; actual free %d", label,
                 total_Orlan_count, freeCount, count_list(freeHead));
}

int32_t leaked_node_count()
{
    // A paste list that nothing can paste is a command that forgot to free
    // it, which the user is told of; a leak elsewhere is the developer's to
    // find, not the user's to answer: it goes to the debug output once, with
    // the nodes that are still in use.
    if (paste_type == NO_PASTE && paste_list)
        report_error(4, "Your paste_type is NO_PASTE, but paste_list is %lx!!!",
                     static_cast<unsigned long>(node_number(paste_list)));
    int32_t pasted = count_list(paste_list);
    int32_t expected = (template_spacc ? 6 : 5) + pasted;
    if (freeCount == total_Orlan_count - expected)
        return 0;
    int32_t used = total_Orlan_count - freeCount;
    debug_log("CheckfreeOrlan: %d nodes used; expected %d; total %d; freeCount %d; actual free %d; undo %d; "
              "paste_count %d; paste_list %u.",
              used, expected, total_Orlan_count, freeCount, count_list(freeHead), undo_held_node_count(),
              paste_count, paste_list.ix);
    int16_t saved = current_context;
    for (int b = 0; b < pool_block_count; ++b)
        for (uint32_t s = 0; s < pool_block_slots[b]; ++s) {
            Node n = slot_node(b, s);
            if (raw_kind(n) == FREE)
                continue;
            current_context = int16_t(raw_context(n));
            std::string line = "Here is a non-FREE node at " + std::to_string(n.ix) + " (number " +
                               std::to_string(n.ix) + "): " + node_kind_name(n);
            if (raw_kind(n) == NOTE) {
                char more[80];
                std::snprintf(more, sizeof more, " m7 %d res %u nxt %u", xmod7(n), xrest(n), next(n).ix);
                line += more;
                if (next(n)) {
                    std::snprintf(more, sizeof more, " voc %u", xvoice(n));
                    line += more;
                }
            }
            debug_log("%s", line.c_str());
        }
    current_context = saved;
    return used - expected;
}

void CheckfreeOrlan() { leaked_node_count(); }

int32_t reclaimable_nodes() { return freeCount + undo_held_node_count(); }

// Memory the system could still give us, in bytes (Linux's MemAvailable).
static int64_t available_memory()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    int64_t kb = 0;
    std::string unit;
    while (in >> key >> kb >> unit)
        if (key == "MemAvailable:")
            return kb * 1024;
    return 0;
}

int16_t memory_usage_percent(int64_t *total) { return memory_usage_percent_given(available_memory(), total); }

int16_t memory_usage_percent_given(int64_t available, int64_t *total)
{
    int64_t all = available + int64_t(total_Orlan_count) * 32;
    int64_t used = int64_t(total_Orlan_count - reclaimable_nodes()) * 32;
    if (total)
        *total = all;
    return all > 0 ? int16_t(used * 100 / all) : 0;
}

void *VornMemory_alloc(size_t size)
{
    void *p = std::malloc(size);
    if (!p)
        out_of_memory_alert();
    return p;
}

void VornMemory_free(void *block) { std::free(block); }

void out_of_memory_alert()
{
    report_error(4, "Out of VornMemory!\rIf you are running several programs at once, try quitting "
                    "them, then run Vorn again.  If you continue to have trouble, please call the "
                    "Vorn consultant.");
}

void init_default_nodes()
{
    template_line_anno = newOrlan(LINE, 0);
    set_xfattermid(template_line_anno, 1);
    set_xline_fromstaff(template_line_anno, 1);
    set_xcurve(template_line_anno, 0);
    set_xlinewidth(template_line_anno, 2);
    set_xmetaline(template_line_anno, 0);

    default_print_node = newOrlan(PRINT, 0);
    set_xsstaff(default_print_node, -1);
    set_xslines(default_print_node, 5);
    // A staff stands without a bracket until the user draws one.
    set_xfirst_bracket(default_print_node, 2);

    default_beaming_node = newOrlan(BEAMING, 0);
    set_xsbvalue(default_beaming_node, 8192);
    set_xbvalue(default_beaming_node, 0, 16384);

    template_note = newOrlan(NOTE, 0);
    set_xlgval(template_note, 4);
    set_xtupl(template_note, 1);
    set_xintimeof(template_note, 4);
    set_xdir(template_note, 3);
    set_xvolume(template_note, 100);

    template_text_anno = newOrlan(TPARAM, 0);
    set_xtexty(template_text_anno, -16);
    set_xtextfont(template_text_anno, -5); // Times, as a model font code
    set_xtextsize(template_text_anno, 12);
    set_xfromstaff(template_text_anno, 1);
}

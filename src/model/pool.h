#pragma once
// The node pool: where every node comes from and goes back to.
#include <cstddef>
#include <cstdint>

#include "model/node.h"

extern int32_t total_Orlan_count; // nodes in the pool
extern int32_t freeCount;         // nodes in the free list
extern Node freeHead, freeTail;   // the free list runs from high slots to low

// Bytes of one pool request: 32,765 slots of 32 bytes less 32 for alignment.
constexpr size_t POOL_BLOCK_BYTES = 1048480;
constexpr int32_t POOL_GROWTH_NODES = 32764;
constexpr int32_t POOL_LOW_WATER = 10;

// Where pool blocks come from. Tests replace it to see misaligned blocks or
// a failing request; the default is the pool's own arena (pool_arena.h).
extern void *(*pool_block_allocator)(size_t bytes);
extern void (*pool_block_release)(void *block);

// Default and template nodes, context 0, held for the whole run.
extern Node template_line_anno, default_print_node, default_beaming_node, template_note,
    template_text_anno;
// The SPACC template exists only while the note palette holds one.
extern Node template_spacc;

void VornMemory_Init();
// Returns every block and clears the pool state (tests start afresh with it).
void VornMemory_Shutdown();

Node newOrlan(int kind, int context);
// Gives a node its holder already has the state of a fresh one from
// newOrlan: links and payload cleared, kind and context set. For lists
// that keep their nodes from one use to the next instead of returning them.
inline void renew_node(Node node, int kind, int context)
{
    TEMPOrlan *p = node_addr(node);
    *p = TEMPOrlan{};
    p->rec[0] = uint8_t(kind);
    p->rec[1] = uint8_t(int8_t(context));
}
void destroyOrlan(Node node);
void destroy_Orlan_list(Node node);
Node copyOrlan(Node node);
int equal_Orlan(Node a, Node b);
const char *node_kind_name(Node node);
void CheckfreeOrlan();
void report_free_count(const char *label);
int32_t reclaimable_nodes();
int16_t memory_usage_percent(int64_t *total);
// The same with the system's available bytes given, so the pool's own share
// can be seen apart from whatever else the machine has free.
int16_t memory_usage_percent_given(int64_t available, int64_t *total);
void *VornMemory_alloc(size_t size);
void VornMemory_free(void *block);
void out_of_memory_alert();
void init_default_nodes();

// Index of a node within the pool, for messages that name a node.
inline uint32_t node_number(Node n) { return n.ix; }

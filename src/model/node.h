#pragma once
// The node record and its handle.
//
// Every piece of music, layout data, undo history, graphic element and MIDI
// event lives in a 32-byte node of one pool: two 32-bit links, then the 24
// record bytes that a document stores (record byte 0 is xkind, byte 1
// xcontext, bytes 2..23 the payload). Links are pool indices, not addresses,
// so a node keeps its 32 bytes on a 64-bit host and the record bytes keep
// every field position. Fields are reached only through the accessors that
// fields.h generates from the field table; multi-byte fields are
// little-endian in the record whatever the host.
#include <cstdint>
#include <cstring>

#include "model/kinds.h"

struct TEMPOrlan {
    uint32_t xnext; // pool index of the next node, 0 = NIL
    uint32_t xback; // pool index of the previous node, 0 = NIL
    uint8_t rec[24];
};
static_assert(sizeof(TEMPOrlan) == 32);

// A node handle: the node's pool index; the default handle is NIL.
struct Node {
    uint32_t ix = 0;
    constexpr Node() = default;
    constexpr explicit Node(uint32_t i) : ix(i) {}
    constexpr explicit operator bool() const { return ix != 0; }
    friend constexpr bool operator==(Node a, Node b) { return a.ix == b.ix; }
};
inline constexpr Node NIL{};

// Pool geometry: block b holds slots 0..32767 of index range
// b * 32768 + slot + 1 (index 0 is NIL).
constexpr int POOL_SLOT_BITS = 15;
constexpr uint32_t POOL_SLOTS_PER_BLOCK = 1u << POOL_SLOT_BITS;
constexpr int POOL_MAX_BLOCKS = 4096;

extern TEMPOrlan *pool_blocks[POOL_MAX_BLOCKS]; // aligned usable start of each block
extern uint32_t pool_block_slots[POOL_MAX_BLOCKS]; // usable slots of each block
extern int pool_block_count;

inline TEMPOrlan *node_addr(Node n)
{
    uint32_t i = n.ix - 1;
    return pool_blocks[i >> POOL_SLOT_BITS] + (i & (POOL_SLOTS_PER_BLOCK - 1));
}
inline uint8_t *rec(Node n) { return node_addr(n)->rec; }

// True when n names a slot of the pool (any state, FREE included).
bool node_in_pool(Node n);

// Links
inline Node next(Node n) { return Node(node_addr(n)->xnext); }
inline Node back(Node n) { return Node(node_addr(n)->xback); }
inline void set_next(Node n, Node m) { node_addr(n)->xnext = m.ix; }
inline void set_back(Node n, Node m) { node_addr(n)->xback = m.ix; }

// The notation context of the current view; 1 is the score. A per-view
// global (model/view_state.def), declared here for the node reads below.
extern int16_t current_context;

// Raw kind byte and context byte.
inline int raw_kind(Node n) { return rec(n)[0]; }
inline int raw_context(Node n) { return int8_t(rec(n)[1]); }

// The kind a node is seen as in the current context: a node of another
// context reads as NA, except graphic elements, whose context byte holds
// flags.
inline int effective_kind_in(int kind, int context, int cur)
{
    if (context == 0 || context == cur || (context == -1 && cur != 1))
        return kind;
    if (is_ge_kind(kind))
        return kind;
    return NA;
}
inline int kind(Node n) { return effective_kind_in(raw_kind(n), raw_context(n), current_context); }

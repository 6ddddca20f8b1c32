#pragma once
// The pool's own source of blocks: address space offered huge pages.
#include <cstddef>

// A block of at least `bytes`; nullptr when a request is larger than a
// block or no address space is left.
void *pool_arena_block(size_t bytes);
void pool_arena_release(void *block);

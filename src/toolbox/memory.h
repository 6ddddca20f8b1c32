#pragma once
// Memory Manager: fixed blocks and handles held in a table of 128 slots.
// A handle is the address of its slot, which never moves, so *h is the block.
#include "toolbox/types.h"

constexpr int PTRARRAYSIZE = 128;

// A zero-filled block of size bytes, or NULL (table full or no memory).
Ptr NewPtr(size_t size);
// The slot holding a new zero-filled block, or NULL when none could be made.
Handle NewHandle(size_t size);
// Frees the block and empties its slot; an address no slot holds is reported.
void DisposePtr(Ptr p);
void DisposeHandle(Handle h);
// A new handle holding a copy of size bytes at src: noErr or memFullErr.
OSErr PtrToHand(const void *src, Handle *h, size_t size);

// Start-up empties every slot; the end of the program frees what is left.
void memory_reset();
void memory_free_all();
// Number of occupied slots (for checks of the program's own accounting).
int memory_blocks_in_use();

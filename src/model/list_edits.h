#pragma once
// Counters a cache over the voice lists keeps to know whether what it was
// built from has changed since.
#include <cstdint>

// Counts the link changes that may move where a page starts or what is in
// force there: every one but those of runs made only of the formatter's
// layout nodes (NTDATA, PDATA, CDDATA, CDDATA2, NTVIEW, PVIEW), which every
// format makes afresh.
extern uint32_t list_edit_count;
// Counts VornMemory_Init calls: a node index kept across a fresh pool
// names another node.
extern uint32_t pool_generation;

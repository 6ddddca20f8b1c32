#pragma once
// The pool's check for leaked nodes, run when the last view has closed.
#include <cstdint>

// The nodes in use beyond the templates and the paste list (0 when none
// leaked); each is written to the debug output, never shown as an alert.
int32_t leaked_node_count();

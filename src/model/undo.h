#pragma once
// Undo and redo history of commands.
#include <cstdint>

#include "model/node.h"

// Drops the oldest command of the history; false when there was none.
bool trim_undo_history();
// Nodes held by the undo and redo lists.
int32_t undo_held_node_count();

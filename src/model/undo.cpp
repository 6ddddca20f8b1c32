#include "model/undo.h"

// The history itself arrives with the undo service; until then nothing is
// recorded, so nothing can be trimmed.
bool trim_undo_history() { return false; }
int32_t undo_held_node_count() { return 0; }

#pragma once
// The music clipboard: the list of copied nodes and what it holds.
#include <cstdint>

#include "model/node.h"

enum PasteType : int16_t { NO_PASTE = 0 };

extern int16_t paste_type;
extern Node paste_list;
extern int16_t paste_count;

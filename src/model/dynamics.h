#pragma once
// Dynamic marks: which dynamic a text annotation is, and the playback
// volume of each dynamic.
#include <cstdint>

#include "model/node.h"

// Playback volume per dynamic index 0 (pppp) to 9 (ffff), kept with the
// piece's playback settings.
extern int16_t dynamic_volume_levels[10];

// The dynamic index of node (0xFFFF when node is not a TPARAM or not a
// dynamic), parameters looked up at note. trailing, when given, gets the
// index of a single dynamic glyph forming the text's third character, or -1.
uint16_t dynamic_index_of_text(Node note, Node node, int16_t *trailing);

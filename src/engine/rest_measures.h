#pragma once
// Measures that hold only rests: a measure of rests on every staff of a
// run becomes one multi-measure rest, a single one a whole-measure rest.
#include <cstdint>

#include "model/layout_records.h"
#include "model/node.h"

// Codes of a measure for is_whole_rest.
enum : int16_t {
    MEASURE_MUSIC = 0,         // left as written
    MEASURE_UP_RESTS = 1,      // two voices: only the up-stem side rests
    MEASURE_DOWN_RESTS = 2,    // only the down-stem side rests
    MEASURE_SEPARATE_REST = 3, // one "Dont Combine Rests" rest filling the measure
    MEASURE_RESTS_AFTER_ITEMS = 4, // rests after a clef, signature, space or annotation: may begin a run
    MEASURE_RESTS = 5,         // rests only
};

// bar_flags: per system staff and layer, 1 where a bar line lies in the
// column (layer 0 decides for the whole staff).
void look_for_measures_of_rests(int16_t bar_flags[MAX_STAVES][CHAIN_LAYERS]);
// The code of the measure that starts at note; last gets its last note.
int16_t is_whole_rest(Node note, Node *last);
// Whether items lie in the run before node: flag 0 a clef, key, time or
// space; flag 1 the system breaker's question (a time or space, or a clef
// or key that is not merely repeated at a system start).
int16_t check_for_clef_etc(Node node, int16_t flag);
// Whether an annotation or fermata stands at the node, or the node is the
// insertion point of text mode with no annotation selected.
int16_t check_for_anno_etc(Node node);

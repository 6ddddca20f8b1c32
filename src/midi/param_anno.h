#pragma once
// Annotations whose text carries data: the class of an annotation by the
// first characters of its text, and the reading of engraving-parameter
// annotations ("param {...}") back into PARAM change nodes.
#include <cstdint>

#include "model/node.h"

enum : int16_t {
    ANNO_PLAIN = 0,
    ANNO_PARAM = 1,
    ANNO_PROGRAM = 2,
    ANNO_CONTROL = 3,
    ANNO_PRESSURE = 4,
    ANNO_MIDI = 5,
    ANNO_CHANNEL = 6,
    ANNO_NOTE = 7,
};

// The class of a TPARAM annotation; a continuation run (xadjacent) is plain.
// With next_anno, also the next TPARAM after it that is not a continuation
// run (NIL when none).
int16_t is_param_anno(Node anno, Node *next_anno = nullptr);

// Removes the PARAM nodes of the run before `note` and makes new ones, in
// front of the note, from the run's parameter annotations.
void parse_param_anno(Node note);

// The whole text of an annotation: its TEXT nodes (after its PDATA, if
// any) joined; at most `size` - 1 characters.
void collect_anno_text(Node anno, char *out, size_t size);

#pragma once
// Annotations whose text carries data: the class of an annotation by the
// first characters of its text, and the reading of engraving-parameter
// annotations ("param {...}") back into PARAM change nodes. The classes,
// is_param_anno and parse_param_anno are declared with the MIDI services.
#include <cstddef>
#include <cstdint>

#include "midi/midi_services.h"
#include "model/node.h"

// The whole text of an annotation: its TEXT nodes (after its PDATA, if
// any) joined; at most `size` - 1 characters.
void collect_anno_text(Node anno, char *out, size_t size);

#pragma once
// Annotations whose text carries data: the class of an annotation by the
// first characters of its text, and the reading of engraving-parameter
// annotations ("param {...}") back into PARAM change nodes. The classes,
// is_param_anno and parse_param_anno are declared with the MIDI services.
#include <cstddef>
#include <cstdint>

#include "midi/midi_services.h"
#include "model/node.h"

// The text of one piece of an annotation: its TEXT nodes (after its PDATA,
// if any) joined, without the style runs that may continue it; at most
// `size` - 1 characters.
void collect_anno_text(Node anno, char *out, size_t size);

// The message of a MIDI annotation for a voice on `channel`: its length (0
// when none), the bytes in message and a time offset in ticks. "channel"
// and "note" annotations change the channel and the remap table instead.
int16_t parse_midi_anno(Node anno, int16_t *channel, uint8_t *message, int32_t *offset, int8_t remap[128]);
// A hidden text annotation in context before note, at the running y (which
// then moves down by the text's size); nothing for an empty text.
void make_text_anno(Node note, const char *text, int16_t context, int16_t *y);
// The text a PARAM node is written as.
void param_anno_text(Node param, char *out, size_t size);

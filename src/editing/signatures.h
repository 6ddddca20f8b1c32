#pragma once
// Key and time signature helpers the engine uses.
#include <cstdint>

#include "model/node.h"

// Drops the naturals (entries 14 and above) from a key's accidental list.
void remove_naturals_from_key(Node key);
// The default beaming of a time signature: beam-group and sub-beam lengths
// in ticks (0 when its beat has none).
void get_timesig_beaming(Node timesig, int32_t *group, int32_t *sub);

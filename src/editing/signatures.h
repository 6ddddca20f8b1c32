#pragma once
// Key and time signature helpers the engine uses.
#include <cstdint>

#include "model/node.h"

// Drops the naturals (entries 14 and above) from a key's accidental list.
void remove_naturals_from_key(Node key);
// The default beaming of a time signature: beam-group and sub-beam lengths
// in ticks (0 when its beat has none).
void get_timesig_beaming(Node timesig, int32_t *group, int32_t *sub);

// Transposition of notes when a key changes.
enum : int16_t { TRANSPOSE_NONE = 0, TRANSPOSE_DOWN = 1, TRANSPOSE_UP = 2, TRANSPOSE_NEAREST = 3 };
// Respells one note written under old_key for new_key, moving it with a
// transpose mode; keep_shown keeps its shown accidental; the accidental
// plotting operation runs afterwards.
void respell_for_key_change(Node note, Node old_key, Node new_key, int16_t transpose_mode, int16_t keep_shown,
                            int16_t operation);

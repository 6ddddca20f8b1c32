#pragma once
// Dynamic markings and the playback volumes they set. A dynamic is a text
// annotation (TPARAM and its TEXT) whose characters are the dynamic glyphs
// of parameters 41 (pppp) to 50 (ffff), or one of the composites sp, sf,
// sfz, fz and fp.
#include <cstdint>

#include "model/node.h"

constexpr uint16_t NOT_A_DYNAMIC = 0xFFFF;
constexpr int DYNAMIC_LEVELS = 10;
constexpr int DYNAMIC_INDEXES = 15;
constexpr int DEFAULT_DYNAMIC_LEVEL = 5; // mf, for notes before any dynamic

// The level whose volume each dynamic index plays at: 0..9 their own, sp
// and fp at p, sf, sfz and fz at f.
extern const int16_t dynamic_level_of_index[DYNAMIC_INDEXES];

// The piece's playback settings (saved with it in the playback block): the
// volume of each level 0..9, and the switch that keeps typed dynamics from
// changing volumes.
int16_t dynamic_volume_levels(int level);
void set_dynamic_volume_levels(int level, int16_t volume);
int16_t dynamics_do_not_affect_volume();
void set_dynamics_do_not_affect_volume(int16_t flag);

// The dynamic index (0..14) of the annotation at node, NOT_A_DYNAMIC when
// node is no TPARAM or no dynamic; parameters are looked up at note. When
// trailing is given it gets the index 0..9 of a single dynamic glyph that
// is the annotation's third character, -1 when there is none.
uint16_t dynamic_index_of_text(Node note, Node node, int16_t *trailing);
// The volume of the nearest dynamic before note, of any context; the mf
// level's volume when there is none.
int16_t dynamic_volume_before(Node note);
// Unless dynamics do not affect volume, gives every note from node up to
// the next dynamic (or the voice's end) that volume and clears its
// hand-set flag, recording each change for undo.
void set_dynamic_volumes(Node node);

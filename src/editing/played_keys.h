#pragma once
// Note entry from played keys: the record of one held key, its spelling at
// the insertion point and the entry of a chord of them, and the palette
// callbacks that give selected notes the template's value or tuplet.
#include <cstdint>

#include "model/node.h"

// One held key (28 bytes; the callers keep an array of them and a count).
struct PlayedKey {
    int16_t key;            // MIDI key 0-127; -1 a rest
    uint8_t special_count;  // special accidental codes that follow (0: a standard note)
    uint8_t special[15];    // 6-65 special, 1-5 a standard accidental inside a special list
    int16_t wanted_acc;     // the template's one-shot accidental (0: none)
    int16_t acc;            // chosen by spelling, 1-5
    int16_t step;           // xmod7 of the note (middle C is 35)
    uint16_t pitch;         // semitone x 256 + 0..199
    uint8_t volume;         // xvolume of the entered note
};
static_assert(sizeof(PlayedKey) == 28);

// Builds the chord of the records and enters it at the insertion point
// (mode and advance go to replace_notes); its first node, or NIL when
// nothing was entered.
Node add_played_notes(PlayedKey *records, int16_t count, int16_t mode, int16_t advance);
// Fills the record's step, accidental, special list and pitch word for the
// insertion note; returns the semitone.
int16_t spell_played_key(PlayedKey *record, Node insertion);
// Palette callbacks run over the selection: the template's note value and
// dots, or its tuplet.
int16_t set_value_from_template(Node note);
int16_t set_tuplet_from_template(Node note);

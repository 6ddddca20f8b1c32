#pragma once
// Note entry from played keys: the piano window and recording fill one
// record per held key and hand the chord to add_played_notes, which spells
// each key at the insertion note and enters the chord there.
#include <cstdint>

#include "model/node.h"

// One held key, 28 bytes as the piano window's table keeps it.
struct PlayedKey {
    int16_t key;               // MIDI key 0..127; -1 a rest
    uint8_t special_count;     // special accidental codes that follow (0: a standard note)
    uint8_t special_codes[15]; // 6..65 special, 1..5 a standard accidental inside a special list
    int16_t wanted_acc;        // the template's one-shot accidental (0: none)
    int16_t acc;               // the accidental chosen by spelling, 1..5
    int16_t step;              // staff step (xmod7): middle C, key 60, is 35
    uint16_t pitch;            // semitone x 256 + 0..199 two-hundredths
    uint8_t volume;            // xvolume of the entered note
};
static_assert(sizeof(PlayedKey) == 28);

// Fills the record's step, accidental, special list and pitch word for the
// insertion note; returns the semitone.
int16_t spell_played_key(PlayedKey *record, Node insertion_note);
// Builds the chord of count records and enters it at the insertion point
// through replace_notes (mode and advance handed on); its first node, or
// NIL when nothing was entered.
Node add_played_notes(PlayedKey *records, int16_t count, int16_t mode, int16_t advance);
// The current context's options bar changing notes (a piece with voices).
bool note_changes_disabled();

// Note-palette callbacks over the selection: the chord of the note takes
// the template's value (and dots) or its tuplet.
int16_t set_value_from_template(Node note);
int16_t set_tuplet_from_template(Node note);

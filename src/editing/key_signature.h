#pragma once
// Key signatures: their accidental lists, the Key Signature command and
// dialog, and what a change of key does to the notes after it.
#include <cstdint>

#include "model/node.h"

// A key as the dialog offers it.
struct KeyChoice {
    int16_t count = 0;    // sharps or flats, 0..7
    bool flats = false;
    bool minor = false;
    bool naturals = true; // cancel the previous key's accidentals first
};

// A KEYSIG's entries read: never more than the 14 it can hold, none for a
// removal marker (a count of -1).
int16_t key_entry_count(Node key);
// The key its code stands for (count, sharps or flats, major or minor).
KeyChoice key_choice_of(Node key);
// Fills xkey, xkeycnt and xkeynot; previous (NIL: none) gives the naturals.
void set_keysig_accidentals(const KeyChoice &choice, Node key, Node previous);
// The accidental (FLAT, NATURAL or SHARP) a key puts on a staff step; NIL
// is C major.
int16_t key_accidental_on(Node key, int16_t step);
// The tonic's staff step 0..6 (C..B) as the key's last entry tells it.
int16_t key_tonic_step(Node key);
// The transposition in half steps a key gives its voice.
int16_t key_transposition(Node key);
// The steps (-7..7) the transposition mode moves notes from one key's
// tonic to another's.
int16_t key_change_steps(Node old_key, Node new_key, int16_t transpose_mode);
// A key's name as the dialog shows it ("F Sharp Major").
const char *key_name(const KeyChoice &choice);

// The chord symbols in the annotations before note, moved by steps staff
// steps from old_key to new_key, letters and accidentals rewritten.
void transpose_chord_symbols(Node note, Node old_key, Node new_key);

// What the Key Signature dialog chose besides the key itself.
struct KeysigDialogChoice {
    int16_t all_staves = 0, here = 1;
    int16_t transpose = 0; // TRANSPOSE_NONE, _UP or _DOWN
    bool naturals = true;
};
// Dialog "Key Signature": edits key (Delete sets xkeycnt to -1), whose
// naturals cancel previous; 1 for OK or Delete, 0 for Cancel.
int16_t keysig_dialog(Node key, Node previous, KeysigDialogChoice *choice, int16_t exists_before,
                      int16_t exists_at_end);

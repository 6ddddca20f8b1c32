#pragma once
// The Modify Playback and Play Octave commands on one selected note: each
// changes only its performance data, recorded for undo in the command's
// group, and marks the piece changed without a reformat. The callbacks,
// declared with the services for the menus, take the note from
// for_each_selected; their result is ignored.
#include <cstdint>

#include "midi/midi_services.h"
#include "model/node.h"

// Holds the volume to 0..200 and marks it set by hand.
void set_note_volume(Node note, int32_t volume);
// Carries the fraction (two-hundredths) into the semitone, holds the pitch
// to semitones 0..127 and marks it set by hand.
void set_note_pitch(Node note, int32_t semitone, int32_t fraction);
// Shorter (-1) or Longer (+1) by the Length Change step.
void change_note_length(Node note, int16_t direction);
// Earlier (-1) or Later (+1) by the Start Time Change step; 0 (reported)
// when the chord would pass a neighbour or is the first of the piece.
int16_t shift_note_start(Node note, int16_t direction);


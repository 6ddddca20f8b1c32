/*
 * Item numbers that tie the dialog's template to the loop handling its hits.
 */
#pragma once
// The Recompute Playback dialog.
#include <cstdint>

#include "midi/midi_services.h"

enum : int16_t {
    RECOMPUTE_DIALOG = 21182,
    RP_OK = 1,
    RP_CANCEL = 2,
    RP_DURATIONS = 3,
    RP_DYNAMICS = 4,
    RP_PITCHES = 5,
    RP_NOTATED = 6,
    RP_REDISTRIBUTE = 7,
};

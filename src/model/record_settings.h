#pragma once
// The Record and Import MIDI settings a view keeps from one recording to
// the next. Plain data: the view table saves and loads it with the window.
#include <cstdint>

struct RecordSettings {
    int16_t given;             // the defaults were set (the dialog opened once)
    int16_t metronome;         // 0..5: whole, dotted half, half, dotted quarter, quarter, eighth
    int16_t beat_unit;         // note value code of the beat (1 whole .. 4 eighth)
    int16_t dotted;            // the beat is dotted
    int16_t smallest_division; // note value code
    int16_t division_offset;   // smallest division - beat unit, as chosen
    int32_t beat_interval;     // ms when recording, file ticks when importing
    int16_t simple_triplets, mixed_triplets, silent, start_on_first_note, foot_switch;
    int16_t exact_durations, retain_velocities, display_midi_data, play_along, three_keys_rest;
    int16_t track;                        // 0-based
    int16_t first_channel, last_channel;  // 0..15
    int16_t lowest_key, highest_key;      // 0..127
};

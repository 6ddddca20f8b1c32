#pragma once
// The pitch of a staff step with its accidental: the semitone, the pitch in
// two-hundredths of a semitone with the piece's tuning and the cents of the
// special accidentals, and the pitch word (semitone x 256 + 0..199) a
// played key or a note plays.
#include <cstdint>

#include "model/node.h"

enum : int16_t { DOUBLE_FLAT = 1, FLAT = 2, NATURAL = 3, SHARP = 4, DOUBLE_SHARP = 5 };
constexpr int MAX_SPECIAL_CODES = 15;

// Three spellings of each pitch class from C: the staff step within the
// octave (-1 and 7 lie in the octaves below and above) and the accidental.
struct KeySpelling {
    int8_t step, acc;
};
extern const KeySpelling key_spellings[12][3];

// Floor division and its remainder: a low key or a transposing voice gives
// negative dividends, which must not index the tables below zero.
constexpr int floor_div(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
constexpr int floor_mod(int a, int b) { return a - floor_div(a, b) * b; }

// Semitone of a staff step (middle C, step 35, is 60) with an accidental
// (0: none) under a transposition of t half steps.
int16_t mod7_acc_to_semitone(int16_t step, int16_t acc, int16_t t);
// The pitch in two-hundredths of a semitone; codes (special_count of them,
// at most 15 read) are a note's special accidentals, 6-65 special and 1-5
// standard; others are ignored with one report.
int32_t compute_pitch(int16_t step, int16_t special_count, int16_t acc, const uint8_t *codes, int16_t t,
                      Node note);
// The pitch word of two-hundredths of a semitone.
uint16_t pitch_word(int32_t two_hundredths);
// The pitch word of a key under its pitch class's preferred spelling.
uint16_t default_key_pitch(int16_t key);
// The pitch word a note plays (its special accidentals included).
uint16_t node_playback_pitch(Node note, int16_t t);

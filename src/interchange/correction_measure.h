#pragma once
// One measure as the correction sees it: per voice the chords with the
// horizontal position the file gave them, their times in the bar and their
// durations.
#include <cstdint>
#include <vector>

#include "model/node.h"

constexpr int32_t NO_X = -1;           // a chord the file gave no position
constexpr int32_t END_COLUMN = 30000;  // the column of the measure's end
constexpr int32_t SAME_COLUMN = 20;    // page units
constexpr int32_t SAME_TIME = 50;      // ticks

struct CorrectionChord {
    Node first = NIL, last = NIL;
    int32_t x = NO_X;
    int32_t time = 0;     // in the bar
    int32_t duration = 0; // the chord's shortest note
};

struct VoiceMeasure {
    int16_t voice = 0;
    Node start = NIL; // the BAR or ENDSYST before the measure
    std::vector<CorrectionChord> chords;
    int32_t total = 0; // time in the bar at the measure's end
    bool placed = false; // some chord has a position
};

// The measure that starts at start, read afresh.
VoiceMeasure read_voice_measure(int16_t voice, Node start);
// The x of the first positioned chord after chord index i, NO_X when none.
int32_t next_x(const VoiceMeasure &m, size_t i);

// A new duration for one chord.
struct Template {
    size_t chord = 0; // index in the voice measure
    uint8_t lgval = 0, dots = 0, tupl = 1, intimeof = 4;
    int32_t score = 0;
    bool found = false;
};

// The best template for changing the duration of one chord of
// chords[from, to) of voice measure g by delta, scored against the other
// voices; counted in the statistics.
Template make_template(const std::vector<VoiceMeasure> &voices, size_t g, size_t from, size_t to, int32_t delta);
// Gives the template's chord its new value (with undo) and recomputes the
// playback data of chords[from, to); the number of notes changed.
int32_t apply_template(const VoiceMeasure &m, const Template &t, size_t from, size_t to);

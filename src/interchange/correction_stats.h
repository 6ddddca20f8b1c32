#pragma once
// The counters of the measure corrections, shared by the correction steps
// and the statistics they end in.
#include <cstdint>

#include "model/node.h"

struct CorrectionCounts {
    int32_t notes = 0;          // notes processed
    int32_t problems = 0;       // notes whose measure needed correcting
    int32_t templates = 0;      // templates created
    int32_t attempts = 0;       // template creation attempts
    int32_t applied_notes = 0;  // notes of applied templates
    int32_t several_voices = 0; // fixes choosing one of several voices
    int32_t one_voice = 0;      // fixes with one voice usable
    int32_t timesig = 0;        // fixes chosen by the measure length
    int32_t too_many_ways = 0;  // fixes refused: both voices possible
    int32_t no_correction = 0;  // no fix found
    int32_t beaming = 0;        // beams ended before a note that takes none
    int32_t bar_length = 0;     // voices brought to the measure length afterwards
};
// The current import's counts and the totals since the program started.
extern CorrectionCounts correction_counts, correction_totals;

// A measure that could not be corrected: an alert at once, or within a
// whole-piece pass a line of the trace and one alert at its end.
void report_correction_failure(Node measure_start, const char *message);

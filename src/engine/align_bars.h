#pragma once
// Align Bars: lines bar lines up across the systems of the shown page by
// pinning chords with ZONE nodes (through the chord drag), which
// justification then honours. It reads the page as last shown.
#include <cstdint>

#include "model/node.h"

constexpr int16_t NO_BAR_X = -30000;

// The menu command.
void align_bars();
// 1 when the selected notes can be aligned: every one after a bar line,
// from at least two systems, one bar line per system.
int16_t check_align_bars_selection();
// The shown x of the first placed BAR before a note of note's staff chord;
// NO_BAR_X when there is none.
int16_t chord_bar_x(Node note);
// Spreads the bar lines of each flagged system evenly over its line.
void equalise_bars();

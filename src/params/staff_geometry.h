#pragma once
// Where a staff's lines stand on the page, and on a piano-tablature staff
// (staff type 3) where every pitch stands. Page y runs upward, so the
// "top" of a staff in these names is its line with the smaller y.
//
// A piano-tablature staff draws lines only at the black keys, each with the
// width of one staff line, and places pitches on a scale of 14 steps per
// octave: one step per semitone plus an extra step between the white keys
// E-F and B-C, so that every white key gets a place of its own.
#include <cstdint>

#include "model/node.h"

constexpr int16_t PIANO_TAB_STAFF = 3;

// The voice note that opens the staff's first print chain (NIL before
// relink has linked one); the staff's parameters are read there.
Node first_chain_note(int16_t staff);

// Width of staff line n (1 the top line .. 12), looked up at node; a line
// number outside 1..12 gets the top line's width.
int16_t staff_line_width(Node node, int n);

// y of a MIDI pitch on a piano-tablature staff.
int16_t pitch_to_staff_y(int pitch, int16_t staff);
// 0 when no line stands at the pitch, else the width of the line (at least 1).
int16_t piano_tab_line_kind(int pitch, int16_t staff);
// The pitch on the middle line; lowest and highest shown pitch when asked.
int piano_tab_pitch_range(int16_t staff, int *lowest, int *highest);

// The line count a staff's extent uses: 1 and 2 lines reach as far as 5
// and 4 lines would.
int16_t staff_extent_lines(int16_t lines);
// y of the staff's lowest and highest line (with extent set, of the lines
// staff_extent_lines gives).
int16_t staff_top_y(int16_t staff, bool extent);
int16_t staff_bottom_y(int16_t staff, bool extent);
// The ends that bar lines and brackets reach: the extent, one staff space
// further on a piano-tablature staff.
int16_t staff_frame_top_y(int16_t staff);
int16_t staff_frame_bottom_y(int16_t staff);

// The nearest piano-tablature line above y and the nearest at or below it,
// each as y and width; a side with no line in the MIDI range stays 0.
void piano_tab_lines_near_y(int16_t y, int16_t staff, int16_t *upper_y, int16_t *upper_width,
                            int16_t *lower_y, int16_t *lower_width);

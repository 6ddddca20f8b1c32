#pragma once
// The Parameters dialog's two lists: the headings shown, and the parameters
// shown under the chosen heading, each with whether it is changed at the
// insertion point. Positions are indexes of param_display_order.
#include <cstdint>

// n = -1 rebuilds the heading list and returns its length; otherwise the
// display position of the nth heading (the first after a level-4 report
// when n is out of range).
int16_t find_parameter_heading(int16_t n);
// n = -1 builds the parameter list of the heading at *position, moves
// *position on to the next heading and returns the count; otherwise the
// number of the nth parameter of that list, with its display position in
// *position and whether it is changed at the insertion point in
// *changed_here when they are given.
int16_t find_parameter_edit(int16_t n, int16_t *position, bool *changed_here = nullptr);

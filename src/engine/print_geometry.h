#pragma once
// What a PRINT node tells the formatter about the staff it prints on,
// checked so that no pass divides by a zero staff size or indexes past the
// eight chains of a staff: a size outside 1..255 counts as 50, a line count
// outside 1..12 as 5, a layer outside 0..7 as 0, and a staff outside the
// system being formatted as no staff at all.
#include <cstdint>

#include "model/node.h"

int16_t print_layer(Node print);
// The page staff the PRINT puts its voice on, -1 for none (its staff is -1,
// or lies outside first_pstaff..last_pstaff, which is reported once per
// system).
int16_t print_pstaff(Node print);
// Line count, line distance and staff type of the staff from the PRINT.
void take_print_geometry(int16_t pstaff, Node print);
// A new system: an out-of-range staff is reported again.
void begin_system_reports();
// Reports once per system; false when this message was already reported.
bool report_once_per_system(const char *key);

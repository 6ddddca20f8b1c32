#pragma once
// Justification of a system: springs between its columns, rods for the
// room the notes need, zones the user pinned, and the mapping of the
// spring lengths onto the line.
#include <cstdint>

#include "model/node.h"

// Zone boundaries besides the system start.
constexpr int MAX_RELOCATION_ZONES = 49;

struct ZoneBoundary {
    int16_t page_x;       // x on the page
    int16_t packed_x;     // xorigin of its chord
    int32_t ideal_x;      // ideal x of its chord
    int32_t time;         // xswholec of its chord
    int16_t first_spring; // first spring of the zone
    int16_t start;        // spring-space x where the zone starts, while placing
};
extern ZoneBoundary zone_table[MAX_RELOCATION_ZONES + 1];
extern int16_t zone_count; // boundaries made, the system start included

int16_t relocate();
// Springs and rods, the rods satisfied: with the room the spacing asked,
// or when a zone cannot hold it with the ink's room and little white.
void justify_springs();
void build_relocation_zones(bool tight = false);
void relocate_note();
void relocate_items(Node note, int16_t a, double scale, int16_t b);

#pragma once
// The vertical extents a staff chord's CDDATA keeps per stem side (1 down,
// 2 up); drawing widens them and marks, tuplet numbers, ties and slurs
// stack outside them.
#include <cstdint>

#include "model/node.h"

int16_t get_hiy(Node cd, int side);
int16_t get_loy(Node cd, int side);
// The higher hiy and the lower loy of the two sides; an untouched chord is
// reported.
int16_t get_max_hiy(Node cd);
int16_t get_min_loy(Node cd);
void raise_hiy(Node cd, int side, int16_t y);
void lower_loy(Node cd, int side, int16_t y);

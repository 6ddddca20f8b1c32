#pragma once
// Tie and slur curve geometry, which line annotations drawn as curves
// share.
#include <cstdint>

#include "model/node.h"

void slur_control_points(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Node note, int16_t side, int16_t outline,
                         int16_t *c1x, int16_t *c1y, int16_t *c2x, int16_t *c2y);

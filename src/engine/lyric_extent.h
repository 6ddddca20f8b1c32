#pragma once
// The horizontal extent of a staff chord's lyrics, with the text measure
// passed in so that the extent can be worked out before texts are measured
// for real.
#include <cstdint>

#include "model/node.h"

// Measures a text annotation as text_width does.
using TextMeasure = void (*)(Node note, Node tparam, int16_t *width, int16_t *ascent, int16_t *descent,
                             int16_t *hyphen_width, int16_t *ends_with_hyphen, int16_t *begins_with_underscore,
                             int16_t *ends_with_underscore);

// lyrlth with the given measure.
void lyric_extent(Node first, int16_t pstaff, int16_t y, int16_t *left, int16_t *right, TextMeasure measure);

#pragma once
// Resolving a point of the page to the graphic element drawn there and its
// owning note, naming a music element persistently by its purpose code and
// ordinal, and turning a dragged music element into an annotation of its
// note that takes its place at every later format.
#include <cstdint>

#include "model/node.h"

// The distance a hit test starts from: anything nearer wins.
constexpr int16_t GE_FAR_AWAY = 30000;

// The music element nearest the page point (page units) with its owner, a
// placed note; NIL, NIL and GE_FAR_AWAY when nothing qualifies. While a
// format is building a new list the previous page's list answers.
void find_nearest_GE(int32_t x, int32_t y, Node *element, Node *owner, int16_t *distance);
// 1 for the first element of its purpose code drawn for owner, 2 for the
// second, and so on in list order.
int16_t GE_ordinal(Node element, Node owner);
// The largest ordinal an annotation can keep: a drag of a later element is
// refused.
constexpr int16_t GE_MAX_ORDINAL = 127;
// Inserts, with undo, the annotation that replaces element in front of
// owner, hides the element and returns the annotation's head; NIL when
// refused.
Node move_GE_to_Orlan(Node element, Node owner);

// The least behaviour of the annotation services the lower layers call.
#include "annotations/annotations_services.h"

#include "model/fields.h"

void anno_draw(Node, int16_t, int16_t) {}

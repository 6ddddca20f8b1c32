// The least behaviour of the annotation services the lower layers call.
#include "annotations/annotations_services.h"

#include "model/fields.h"

int16_t hidden_text_visibility(Node, Node) { return 1; }

void remove_system_duplicates(Node, int16_t) {}
void remove_page_duplicates(Node, int16_t) {}


#include "editing/editing_services.h"

int16_t paste_type = NO_PASTE;
Node paste_list;
int16_t paste_count = 0;

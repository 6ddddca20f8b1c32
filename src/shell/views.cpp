#include "shell/views.h"

namespace {
ViewSlot view_slots[MAX_VIEWS];
}

ViewSlot *view_array = view_slots;
int16_t current_view_index = -1;

void clear_view_table()
{
    for (int i = 0; i < MAX_VIEWS; ++i)
        view_array[i] = ViewSlot{nullptr, nullptr, -1};
    current_view_index = -1;
}

// The last mouse-up and key-up, for telling double clicks and repeated keys.
#include "shell/music_window.h"

#include "model/view_state.h"
#include "shell/shell_services.h"

#include <cstdlib>

namespace {

uint32_t mouse_up_time = 0, key_up_time = 0;
int32_t mouse_up_h = 0, mouse_up_v = 0;
int16_t key_up_char = 0;

// Clicks and keys with Ctrl or Alt are commands, not part of a double.
bool command_modifiers(const EventRecord *event)
{
    return event->modifiers & (cmdKey | optionKey);
}

} // namespace

void remember_mouse_up(uint32_t when, EventRecord *event)
{
    if (command_modifiers(event))
        return;
    Point where = event->where;
    if (MusicWindow) {
        GrafPtr saved;
        GetPort(&saved);
        SetPort(MusicWindow);
        GlobalToLocal(&where);
        SetPort(saved);
    }
    mouse_up_time = when;
    mouse_up_h = where.h;
    mouse_up_v = where.v;
}

void remember_key_up(EventRecord *event)
{
    if (command_modifiers(event))
        return;
    key_up_time = event->when;
    key_up_char = int16_t(event->message & 0xFF);
}

bool is_double_click(int32_t h, int32_t v, uint32_t time)
{
    // Wide enough that far-apart points never wrap to a near one.
    int32_t distance = std::abs(h - mouse_up_h) + std::abs(v - mouse_up_v);
    return time - mouse_up_time <= GetDblTime() && distance < 6;
}

bool is_double_hit(int16_t item, uint32_t time)
{
    return time - key_up_time <= GetDblTime() && item == key_up_char;
}

#include "shell/shell_services.h"

#include <QGuiApplication>

namespace {

bool modifier_down(Qt::KeyboardModifier m)
{
    return qGuiApp && (QGuiApplication::queryKeyboardModifiers() & m);
}

} // namespace

bool shift_key_down() { return modifier_down(Qt::ShiftModifier); }
bool option_key_down() { return modifier_down(Qt::AltModifier); }

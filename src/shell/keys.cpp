/*
 * Tells which modifier keys are held, either by querying the window system now or, in the "seen"
 * variants, from the state Qt recorded with its latest input event.
 */
#include "shell/shell_services.h"
#include "model/view_state.h"
#include "toolbox/menus.h"

#include <QGuiApplication>

namespace {

bool modifier_down(Qt::KeyboardModifier m)
{
    return qGuiApp && (QGuiApplication::queryKeyboardModifiers() & m);
}

} // namespace

bool shift_key_down() { return modifier_down(Qt::ShiftModifier); }
bool option_key_down() { return modifier_down(Qt::AltModifier); }

// A Shift noted by the menu bar click counts even if the key is up by now.
bool shift_key_seen_down()
{
    return menu_bar_clicked_with_shift() || (qGuiApp && (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier));
}

bool ctrl_alt_seen_down()
{
    const Qt::KeyboardModifiers keys = qGuiApp ? QGuiApplication::keyboardModifiers() : Qt::NoModifier;
    return (keys & Qt::ControlModifier) && (keys & Qt::AltModifier);
}

bool ctrl_alt_down()
{
    if (!qGuiApp || !MusicWindow)
        return false;
    Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    // Shift must be up here, unlike in ctrl_alt_seen_down.
    return (keys & Qt::ControlModifier) && (keys & Qt::AltModifier) && !(keys & Qt::ShiftModifier);
}

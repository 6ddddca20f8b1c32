// The X server's side of held keys, apart from the rest of the layer:
// Xlib's macros (KeyPress, FocusIn, Bool) clash with the toolkit's names.
#include "toolbox/held_keys.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>

void ask_for_detectable_key_repeat()
{
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!app || !app->display())
        return;
    // Without it each repeat arrives as a release and a press, and the
    // toolkit can tell them from the hand's only when both are queued
    // already; most of them pass for real key strokes.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(app->display(), True, &supported);
}

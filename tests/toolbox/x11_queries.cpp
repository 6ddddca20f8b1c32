/*
 * Reads detectable auto-repeat through Qt's own display connection, because the setting is kept
 * per client.
 */
#include "x11_queries.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>

int detectable_key_repeat_on_server()
{
    // The interface is null when Qt runs on another platform, such as Wayland.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return -1;
    Bool supported = False;
    const Bool detectable = XkbGetDetectableAutoRepeat(x11->display(), &supported);
    return detectable && supported ? 1 : 0;
}

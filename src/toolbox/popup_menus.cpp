// Popup menus shown under a dialog item, run until the user chooses or
// dismisses them.
#include "toolbox/dialogs.h"

#include <QMenu>
#include <QScreen>

#include <algorithm>

#include "toolbox/code_page.h"
#include "toolbox/dialog_window.h"
#include "toolbox/pass_guard.h"

int16_t popup_under_item(DialogPtr dialog, int16_t item, std::span<const char *const> entries)
{
    DialogWindow *window = dialog_window_of(dialog);
    QWidget *anchor = window ? window->item(item) : nullptr;
    if (!anchor || entries.empty())
        return 0;
    QMenu menu(anchor);
    for (size_t i = 0; i < entries.size(); ++i)
        menu.addAction(display_text(entries[i]))->setData(int(i + 1));
    // Below the item, or above it where the screen ends first (the palette
    // lies at the bottom of the screen), and never past the screen's edges.
    const QSize size = menu.sizeHint();
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const QScreen *screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        if (at.y() + size.height() > room.bottom() + 1)
            at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - size.height());
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    }
    HeldLoop held;
    QAction *chosen = menu.exec(at);
    return chosen ? int16_t(chosen->data().toInt()) : int16_t(0);
}

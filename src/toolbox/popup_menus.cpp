// Popup menus shown under a dialog item, run until the user chooses or
// dismisses them.
#include "toolbox/dialogs.h"

#include <QMenu>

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
    HeldLoop held;
    QAction *chosen = menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
    return chosen ? int16_t(chosen->data().toInt()) : int16_t(0);
}

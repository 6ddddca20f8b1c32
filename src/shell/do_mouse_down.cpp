// Mouse-downs outside the music window's own handling, and the window
// events (update, disk, activate). The recording dialog's filter uses both.
#include "shell/event_loop.h"

#include "documents/piece_lifecycle.h"
#include "engine/screen_map.h"
#include "midi/midi_services.h"
#include "shell/menu_dispatch.h"
#include "shell/music_window.h"
#include "shell/shell_services.h"
#include "shell/views.h"

#include "toolbox/windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace {

constexpr int16_t in_system_window = 2;

// The platform's activation of a window the user clicked.
void set_active_window(WindowPtr window)
{
    QWidget *widget = window ? window->hwnd : nullptr;
    if (!widget)
        return;
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w)) {
            if (QMdiArea *area = sub->mdiArea())
                area->setActiveSubWindow(sub);
            return;
        }
    widget->activateWindow();
}

} // namespace

int16_t do_mouse_down(EventRecord *event, WindowPtr own_window)
{
    WindowPtr window = nullptr;
    int16_t part = __FindWindow(event->where, &window);
    int16_t view = view_of_window(window);
    if (part == inMenuBar) {
        // The event holds Shift when it was held at the click on the bar.
        if ((event->modifiers & shiftKey) || shift_key_down())
            menu_alternate_text = 1;
        int32_t choice = MenuSelect(event->where);
        if (choice >> 16)
            do_menu_item(int16_t(choice >> 16), int16_t(choice & 0xFFFF), 'v');
        return 1;
    }
    if (part == in_system_window || part == inDesk)
        return 1;
    auto handled_by_caller = [&](WindowPtr w) {
        return w && (w == MusicWindow || w == PianoWindow || w == own_window);
    };
    WindowPtr front = FrontWindow();
    if (handled_by_caller(front) && !handled_by_caller(window) && view >= 0)
        return 1; // the platform activates the clicked document window itself
    if (window == front || handled_by_caller(window))
        return 0;
    set_active_window(window);
    return 1;
}

int16_t do_window_event(EventRecord *event, WindowPtr own_window)
{
    auto window = reinterpret_cast<WindowPtr>(event->message);
    switch (event->what) {
    case updateEvt:
        if (window && window == PianoWindow)
            piano_event(event);
        else if (window && window == own_window)
            return 0;
        else if (window && window == MusicWindow)
            update_music_window();
        else if (window) {
            BeginUpdate(window);
            offscreen_copy_view(view_of_window(window));
            draw_MusicWindow_controls(window);
            EndUpdate(window);
        }
        return 1;
    case 7: // disk
        do_disk_event(event);
        return 1;
    case activateEvt:
        // A window being opened stays current until its piece is built; the
        // platform's activation of it follows the open.
        if (view_being_opened())
            return 1;
        if (event->modifiers & activeFlag) {
            activate_view(view_of_window(window));
            empty_refresh();
        } else if (view_of_window(window) == current_view_index) {
            // Only the window left takes its view's globals away; a late
            // event for a window left earlier leaves the current one be.
            deactivate_view();
            activate_scroll_bars(0);
        }
        return 1;
    case 10:
    case 11:
        return 1;
    default:
        return 0;
    }
}

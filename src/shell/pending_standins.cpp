// Weak stand-ins for services the shell calls before their own code exists;
// each library's definition replaces its stand-in as soon as it is linked.
// They do the least start-up and the event loop rely on: nothing to build,
// draw or play, every menu item usable, no view to switch.
#include "shell/pending_services.h"

#include "documents/reader.h"
#include "midi/playback_services.h"
#include "model/report_error.h"
#include "shell/settings_file.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "toolbox/globals.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <cstdio>

#define WEAK __attribute__((weak))

// Submenus (Clear, Modify Playback ...) hang below their parent's item.
static int item_state(const QList<QAction *> &actions, int id)
{
    for (QAction *action : actions) {
        if (menu_item_command(action) == id)
            return action->isEnabled() ? 1 : 0;
        if (action->menu())
            if (int state = item_state(action->menu()->actions(), id); state >= 0)
                return state;
    }
    return -1;
}

WEAK bool menu_item_enabled(int16_t menu, int16_t item)
{
    return G->hMenuBar && item_state(G->hMenuBar->actions(), menu * 256 + item) == 1;
}

WEAK void init_prefs() {}
// Of the preferences only the frame's place is known here; it is what the
// next start reads first.
WEAK void write_prefs()
{
    if (!G->hwndFrame)
        return;
    QRect r = G->hwndFrame->geometry();
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", r.x(), r.y(), r.width(), r.height());
    write_profile_string("Windows", "frame_pos", text);
}
WEAK CtrlLetterBinding pref_ctrl_letters[26] = {};
WEAK int16_t pref_use_sonata = 0;
WEAK int16_t pref_midi_route = 1;

WEAK int16_t register_file_types() { return 1; }
WEAK int16_t find_braille_translator() { return 0; }

WEAK void content_click(EventRecord *) {}
WEAK void music_window_max_size(Rect *limits) { *limits = {80, 80, 32767, 32767}; }
WEAK void activate_scroll_bars(int16_t) {}
WEAK void remember_mouse_up(uint32_t, EventRecord *) {}
WEAK void remember_key_up(EventRecord *) {}
WEAK void track_ruler_marks(const Point *) {}

WEAK void Print_init() {}

WEAK void stop_hearing(int16_t) {}
WEAK int16_t midi_input_poll(int16_t) { return 0; }
WEAK bool midi_driver2_open() { return false; }
WEAK bool midi_services_available() { return false; }
WEAK bool midi_device3_open() { return false; }
WEAK void midi_driver2_close() {}
WEAK void midi_sign_out() {}
WEAK void midi_device3_close() {}
WEAK void install_midi_task() {}
WEAK bool future_queue_empty() { return future_event_list == NIL; }
WEAK void flush_future_queue() {}
WEAK WindowPtr PianoWindow = nullptr;
WEAK void create_piano_window() {}
WEAK void piano_event(EventRecord *) {}
WEAK int16_t piano_key_down(EventRecord *) { return 0; }
WEAK void piano_key_up(EventRecord *) {}
WEAK void set_key_spelling(Node) {}
WEAK int16_t recording_running = 0;
WEAK void record_dialog_filter(EventRecord *) {}

WEAK int16_t anno_dialog_event(EventRecord *) { return 0; }

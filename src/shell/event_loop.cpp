// The event loop. Qt owns the platform's loop, so the pass runs from a
// single-shot timer on it: at once again after a pass that did work or
// when an event was handled in between (menus then show the new state
// without delay), and otherwise when something of its own is due: the next
// blink of the insertion point, the playback poll while music plays. An
// idle program sleeps in the platform's wait; whatever the pass must see
// that comes without an event (the pointer, MIDI input, the clipboard)
// wakes it. A pass never runs inside other work (a pass, a handler, a
// format, an alert): the timer may fire in any loop that lets Qt's queue
// run, and then the pass waits until that work is done.
#include "shell/event_loop.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_enabling.h"

#include "annotations/annotations_services.h"
#include "engine/engine_services.h"
#include "midi/midi_services.h"
#include "shell/menu_dispatch.h"
#include "shell/music_window.h"
#include "shell/shell_services.h"
#include "shell/startup.h"

#include "editing/editing_services.h"
#include "model/changed_flags.h"
#include "toolbox/pass_guard.h"

#include <QApplication>
#include <QTimer>

uint64_t event_loop_passes = 0;

namespace {

// Playback queues up to two seconds ahead; a poll every 50 ms keeps it fed.
constexpr int playing_wait_ms = 50;
// The longest sleep: a pass now and then costs nothing and keeps anything
// that changed unannounced from going unnoticed for long.
constexpr int longest_wait_ms = 1000;
constexpr OSType open_document_class = four_cc("odoc");

QTimer *pass_timer = nullptr;
bool first_pass_done = false;
// Something the next pass must see arrived while no sleep was running.
bool woken = false;
void (*after_first_page)() = nullptr;

int idle_wait_ms()
{
    if (is_hearing() || !future_queue_empty())
        return playing_wait_ms;
    const int32_t blink = flash_due_in_ms();
    return blink >= 0 && blink < longest_wait_ms ? int(blink) : longest_wait_ms;
}

void run_pass()
{
    if (!pass_may_start())
        return;  // the resumer starts the timer again
    woken = false;
    int16_t busy = event_loop_pass();
    if (!busy && after_first_page) {
        auto work = after_first_page;
        after_first_page = nullptr;
        work();
    }
    if (pass_timer)
        pass_timer->start(busy || woken ? 0 : idle_wait_ms());
}

} // namespace

void reset_event_loop()
{
    first_pass_done = false;
}

void run_after_first_page(void (*work)()) { after_first_page = work; }

void wake_event_loop()
{
    woken = true;
    if (pass_timer && pass_timer->isActive() && pass_timer->interval() != 0)
        pass_timer->start(0);
}

int16_t event_loop_pass()
{
    PassGuard guard;
    ++event_loop_passes;
    int16_t busy = 0;
    adjust_menus_if_changed();
    play_music(0, 0);
    if (insertion_point)
        flash_tick();
    if (MODE == TEXT_MODE)
        text_idle();
    ctrl_alt_hover();
    busy |= midi_input_poll(1) ? 1 : 0;
    EventRecord event;
    if (GetNextEvent(everyEvent, &event))
        busy = 1;
    track_ruler_marks(nullptr);
    if (!first_pass_done || G->fileToOpen[0]) {
        first_pass_done = true;
        handle_document_event(0, 0, open_document_class);
    }
    if (PARTIALLY_FORMATTED) {
        // A reformat interrupted by the user continues here; it takes all
        // idle time until the page is done.
        reformat_page(current_page, 0);
        busy = 1;
    }
    return busy;
}

void start_event_loop()
{
    if (!pass_timer) {
        pass_timer = new QTimer(qApp);
        pass_timer->setSingleShot(true);
        pass_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(pass_timer, &QTimer::timeout, run_pass);
        set_pass_resumer([] {
            if (pass_timer)
                pass_timer->start(0);
        });
        set_pass_waker(wake_event_loop);
        set_work_pending_probe([] { return PARTIALLY_FORMATTED != 0; });
    }
    pass_timer->start(0);
}

void event_loop()
{
    start_event_loop();
    for (;;) {
        QApplication::exec();
        // Qt's loop ended without the quit command (the session is
        // ending): quit as File > Exit does, with its save questions; a
        // Cancel there keeps the program running.
        do_menu_item(FILE_MENU, FRAME_EXIT_ITEM, LOOP_MODE);
    }
}

#include "model/interrupt.h"

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "shell/shell_services.h"
#include "toolbox/globals.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <memory>
#include <vector>

int16_t interrupt_off = 0;

namespace {

// Qt cannot peek at its queue without delivering, so a poll lets the queue
// run with this filter installed: user input is held back instead of
// delivered, and a press or click raises the pending flag.
class InputDeferral : public QObject {
public:
    bool polling = false;
    bool pending = false;
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Held> held;

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (!polling)
            return false;
        bool press = false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            press = true;
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            // Keep the order: what follows a held press is held too.
            if (held.empty())
                return false;
            break;
        default:
            return false;
        }
        if (press && e->type() != QEvent::ShortcutOverride)
            pending = true;
        held.push_back({QPointer<QObject>(watched), std::unique_ptr<QEvent>(e->clone())});
        return true;
    }

    void release()
    {
        std::vector<Held> out;
        out.swap(held);
        pending = false;
        for (Held &h : out)
            if (h.receiver)
                QCoreApplication::postEvent(h.receiver, h.event.release());
    }
};

InputDeferral *deferral()
{
    static InputDeferral *d = nullptr;
    if (!d && QCoreApplication::instance()) {
        d = new InputDeferral;
        d->moveToThread(QCoreApplication::instance()->thread());
        QCoreApplication::instance()->installEventFilter(d);
        // Going idle means the interrupted operation has returned.
        if (auto *dispatcher = QAbstractEventDispatcher::instance())
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, d, [] {
                if (!deferral()->polling && !deferral()->held.empty())
                    deferral()->release();
            });
    }
    return d;
}

} // namespace

bool input_pending()
{
    InputDeferral *d = deferral();
    if (!d)
        return false;
    if (!d->pending) {
        d->polling = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        d->polling = false;
    }
    return d->pending;
}

void release_deferred_input()
{
    if (InputDeferral *d = deferral())
        d->release();
}

int16_t check_interrupt()
{
    if (MODE == TEXT_MODE)
        text_idle();
    if (insertion_point)
        flash_tick();
    play_music(0, 0);
    ctrl_alt_hover();

    if (interrupt_off)
        return 0;
    // Played notes are only noticed here; entering them now would change
    // the piece under the operation that polls. The event loop enters them.
    if (MODE == MUSIC_MODE && !group_selected && G->midiInPacket.len != 0)
        return 1;
    if (!input_pending())
        return 0;
    if (MODE == TEXT_MODE || MODE == LINE_MODE || MODE == CURVE_MODE)
        return 1;
    adjust_menus('v');
    return 1;
}

void disable_interrupt() { interrupt_off = 1; }
void enable_interrupt() { interrupt_off = 0; }
int16_t interrupt_disabled() { return interrupt_off; }

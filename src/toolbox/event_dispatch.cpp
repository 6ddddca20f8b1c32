// Event translation: every window of the layer hands its input to
// dispatch_event, which makes the application's event record from it and
// calls the application's event handler.
#include "toolbox/event_input.h"
#include "toolbox/menus.h"
#include "toolbox/midi_devices.h"
#include "toolbox/pass_guard.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"
#include "toolbox/widgets.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QStyleHints>

#include <chrono>
#include <vector>

ModalState modal_state{};
bool event_callback_enabled = false;
bool events_started = false;
EventProc event_proc = nullptr;
uint32_t events_produced = 0;
bool poll_running = false;
// How many event handlers are running (handlers can wait for events themselves).
int handler_depth = 0;
InputContext input_context{};

uint16_t modifier_bits(bool ctrl, bool shift, bool alt, bool capsLock, bool anyButtonDown)
{
    uint16_t bits = anyButtonDown ? 0 : btnState;
    if (ctrl)
        bits |= cmdKey;
    if (shift)
        bits |= shiftKey;
    if (capsLock)
        bits |= alphaLock;
    if (alt)
        bits |= optionKey;
    return bits;
}

uint16_t modifiers_of(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons)
{
    return modifier_bits(keys & Qt::ControlModifier, keys & Qt::ShiftModifier, keys & Qt::AltModifier, false,
                         buttons & (Qt::LeftButton | Qt::MiddleButton | Qt::RightButton));
}

namespace {

// The event a message makes, as the table of the layer gives it; false for none.
bool msg_to_event(const ToolboxMsg &msg, EventRecord *event)
{
    auto record = [&] { return reinterpret_cast<uintptr_t>(hwnd_to_window(msg.hwnd, true)); };
    switch (msg.message) {
    case WM_COMMAND:
        // Menu commands reach the frame; a dialog's controls count only
        // while no modal dialog runs (lParam names the control).
        if (msg.hwnd != G->hwndFrame && !(msg.lParam != 0 && is_dialog_window(msg.hwnd) && !modal_state.modal))
            return false;
        event->what = mouseDown;
        event->message = record();
        return true;
    case WM_MOVE:
    case WM_WINDOWPOSCHANGING:
    case WM_CLOSE:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_LBUTTONDOWN:
        event->what = mouseDown;
        event->message = record();
        return true;
    case WM_LBUTTONUP:
        event->what = mouseUp;
        event->message = record();
        return true;
    case WM_KEYDOWN:
        event->what = msg.lParam & key_was_down ? autoKey : keyDown;
        event->message = msg.wParam;
        return true;
    case WM_KEYUP:
        event->what = keyUp;
        event->message = msg.wParam;
        return true;
    case WM_PAINT:
        event->what = updateEvt;
        event->message = record();
        return true;
    case WM_MDIACTIVATE:
        event->what = activateEvt;
        event->message = record();
        return true;
    case WM_ACTIVATEAPP:
        event->what = msg.wParam ? appActivateEvt : appDeactivateEvt;
        event->message = record();
        return true;
    default:
        return false;
    }
}

// An event made while a poll ran, kept for the next GetNextEvent. Its
// window may be gone by then.
struct WaitingEvent {
    QPointer<QWidget> hwnd;
    ToolboxMsg msg;
    EventRecord event;
    KeyTyped key;
};
std::vector<WaitingEvent> waiting_events;

void deliver(const ToolboxMsg &msg, const EventRecord &event, const KeyTyped &key)
{
    G->msg = msg;
    G->event = event;
    if (event.what == keyDown || event.what == autoKey) {
        te_key_typed = key.typed;
        te_window_key_text = key.text;
    }
    ++events_produced;
    if (modal_state.modal && modal_state.hasMenuItem && msg.message == WM_COMMAND) {
        modal_state.hit = 101;  // a menu command ends the dialog
        return;
    }
    if (event_callback_enabled && event_proc) {
        // The handler owns the program until it returns; what Qt makes
        // while it works waits, unless a loop of its own hands it out.
        PassGuard guard;
        EventRoute route(RouteEvents::by_guard);
        ++handler_depth;
        G->eventResult = event_proc(G, G->eventArg);
        --handler_depth;
    }
}

// The events that waited for a poll to end, in the order they were made.
// Only where no handler runs: the one whose operation polled may still be
// at work. A handler may poll again; what that poll keeps waits for the
// next round.
void hand_out_waiting_events()
{
    if (waiting_events.empty() || handler_depth > 0 || !event_callback_enabled || !event_proc)
        return;
    std::vector<WaitingEvent> waiting;
    waiting.swap(waiting_events);
    for (WaitingEvent &w : waiting) {
        if (!w.hwnd)
            continue;
        if (w.event.what != keyDown && w.event.what != autoKey && w.event.what != keyUp) {
            // The window's record as it is now; a window disposed meanwhile
            // gets nothing.
            GrafPtr record = record_for(w.hwnd);
            if (!record)
                continue;
            w.event.message = reinterpret_cast<uintptr_t>(record);
        }
        deliver(w.msg, w.event, w.key);
    }
}

}  // namespace

namespace {
bool watching_commands = false;
bool command_seen = false;
}  // namespace

void dispatch_event(QWidget *hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (watching_commands && message == WM_COMMAND) {
        command_seen = true;
        return;
    }
    if (!events_started)
        return;
    ToolboxMsg msg{hwnd, message, wParam, lParam, TickCount(), {}};
    QPoint where = input_context.valid ? input_context.global : QCursor::pos();
    msg.pt = {where.x(), where.y()};
    EventRecord event{};
    if (!msg_to_event(msg, &event))
        return;
    event.when = msg.time;
    event.where = msg.pt;
    event.modifiers = input_context.valid
                          ? input_context.modifiers
                          : modifiers_of(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
    if (message == WM_MDIACTIVATE && lParam)
        event.modifiers |= activeFlag;
    // An item chosen from the bar's menus: Shift counts as held when it was
    // held at the click on the bar, as the item's text showed.
    if (message == WM_COMMAND && hwnd == G->hwndFrame && menu_bar_clicked_with_shift())
        event.modifiers |= shiftKey;
    bool ends_dialog = modal_state.modal && modal_state.hasMenuItem && message == WM_COMMAND;
    if (!events_delivered_now() && event_callback_enabled && event_proc && !ends_dialog) {
        // Work that owns the program runs (a pass, a handler, a format, an
        // alert), and this event could change what it works on.
        waiting_events.push_back({hwnd, msg, event, input_context.key});
        wake_passes();
        return;
    }
    // Events that waited come before any made after them.
    const KeyTyped key = input_context.key;
    hand_out_waiting_events();
    deliver(msg, event, key);
}

bool pump_watching_commands()
{
    const bool outer = watching_commands, seen_before = command_seen;
    watching_commands = true;
    command_seen = false;
    {
        HeldLoop held;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    const bool seen = command_seen;
    watching_commands = outer;
    command_seen = seen_before || seen;
    return seen;
}

uint32_t (*tick_count_source)() = nullptr;

uint32_t TickCount()
{
    if (tick_count_source)
        return tick_count_source();
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return uint32_t(uint64_t(ms) * 6 / 100);
}

Boolean GetNextEvent(int16_t mask, EventRecord *event)
{
    if (mask == 64)
        return false;
    if (mask != everyEvent)
        OutputMsg(nullptr, "GetNextEvent():\nThe parameter 'eventMask' must be 'everyEvent'.");
    events_started = true;
    // Windows disposed while their own input was handled are deleted here,
    // where no handler of theirs can still be running.
    if (handler_depth == 0)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    uint32_t before = events_produced;
    if (handler_depth == 0) {
        hand_out_waiting_events();
        release_deferred_input();
    }
    {
        EventRoute route(RouteEvents::deliver);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    if (events_produced == before)
        return false;
    *event = G->event;
    return true;
}

uint32_t GetCaretTime()
{
    // Qt gives the whole on-and-off cycle in milliseconds; without an
    // application the usual 1060 ms cycle.
    if (!qGuiApp)
        return 530 * 6 / 100;
    return uint32_t(QGuiApplication::styleHints()->cursorFlashTime() / 2 * 6 / 100);
}

uint32_t GetDblTime()
{
    if (!qGuiApp)
        return 500 * 6 / 100;
    return uint32_t(QGuiApplication::styleHints()->mouseDoubleClickInterval() * 6 / 100);
}

void GetKeys(KeyMap keyMap)
{
    Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    uint32_t word = 0;
    if (keys & Qt::ControlModifier)
        word |= 0x8000;
    if (keys & Qt::AltModifier)
        word |= 4;
    if (keys & Qt::ShiftModifier)
        word |= 1;
    for (int i = 0; i < 4; ++i)
        keyMap[i] = word;
}

void GlobalToLocal(Point *pt)
{
    GrafPtr port = G->qd.thePort;
    if (!port || !port->hwnd)
        return;
    QPoint local = port->hwnd->mapFromGlobal(QPoint(pt->h, pt->v));
    pt->h = local.x();
    pt->v = local.y();
}

void GetMouse(Point *pt)
{
    QPoint global = QCursor::pos();
    GrafPtr port = G->qd.thePort;
    QPoint local = port && port->hwnd ? port->hwnd->mapFromGlobal(global) : global;
    pt->h = local.x();
    pt->v = local.y();
}

void frame_midi_message(uint32_t message, intptr_t lParam)
{
    switch (message) {
    case USER_MIM_DATA: {
        // Note entry reads notes and controllers (the sustain pedal) only.
        uint8_t status = uint8_t(lParam) & 0xF0;
        if (status != 0x90 && status != 0x80 && status != 0xB0)
            return;
        MIDIPacket &slot = G->midiInPacket;
        bool lost = slot.len != 0;
        slot.tStamp = MIDIGetCurTime(0);
        slot.len = 3;
        for (int i = 0; i < 3; ++i)
            slot.data[i] = uint8_t(uintptr_t(lParam) >> (8 * i));
        if (lost && toolbox_debug && !modal_state.modal)
            OutputMsg(nullptr, "FrameWndProc():\nLost some MIDI input.");
        return;
    }
    case USER_METRONOME:
        if (G->timeProc)
            G->timeProc(uint32_t(lParam), 0);
        return;
    default:
        return;
    }
}

void post_frame_message(uint32_t message, intptr_t lParam)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [message, lParam] { frame_midi_message(message, lParam); },
                                  Qt::QueuedConnection);
}

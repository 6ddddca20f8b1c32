// Window-system input to the layer's messages: the document windows' own
// handlers and one application-wide filter for what happens around them
// (moving, resizing and closing document windows, typing in text windows,
// the program becoming active or not).
#include "toolbox/event_input.h"
#include "toolbox/held_keys.h"
#include "toolbox/pass_guard.h"
#include "toolbox/startup.h"
#include "toolbox/textedit_keys.h"
#include "toolbox/widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <set>
#include <vector>

int geometry_by_program = 0;


int virtual_key(int key, bool keypad)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 0x60 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    if (keypad) {
        switch (key) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta: return 91;
    // Shifted digits of a US keyboard arrive as their symbols.
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    default: return 0;
    }
}

int16_t key_code_of_char(uint8_t c)
{
    // The toolkit's codes of the printable ASCII keys are their upper-case
    // characters.
    if (c < ' ' || c > '~')
        return 0;
    return int16_t(virtual_key(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c, false));
}

namespace {

// Modifier keys pressed alone make no key event; with Alt held (and not
// Ctrl) a key is a system key, which makes none either. Alt pressed while
// Shift is held arrives as Meta (Shift+Alt+click), and is a modifier too.
bool makes_key_event(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return false;
    default:
        break;
    }
    Qt::KeyboardModifiers m = e->modifiers();
    return !((m & Qt::AltModifier) && !(m & Qt::ControlModifier));
}

QWidget *document_of(QMdiSubWindow *sub)
{
    QWidget *w = sub->widget();
    return w && record_of(w) && record_of(w)->hwnd == w ? w : nullptr;
}

class InputFilter : public QObject {
public:
    bool eventFilter(QObject *obj, QEvent *ev) override;

    // EventAvail: input that arrives while a poll looks is held back, in
    // order, until the next GetNextEvent.
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> deferred;
    // WaitMouseUp: a left-button release is taken, not delivered.
    bool swallowRelease = false;
    bool released = false;
    bool leftDown = false;
    // The Edit menu's keys a text window handed to its window while down.
    std::set<int> menu_keys_down;
    bool forwarding = false;

    // A click that closes a dialog, an alert or a menu takes its window
    // away at once; the second click of a double click on the same spot
    // then lands on the window that lay under it (a maximised piece lies
    // under every centred dialog) and would act there: a text picked
    // before the dialog lost its selection to a new one. That press, its
    // double-click event and its release belong to the window that went,
    // and are dropped.
    bool stray_click(QWidget *target, const QMouseEvent *m)
    {
        QWidget *window = target->window();
        const ulong time = m->timestamp();
        const QPoint at = m->globalPosition().toPoint();
        if (m->type() == QEvent::MouseButtonRelease) {
            if (dropping) {
                dropping = false;
                return true;
            }
            last_release = {window, true, time, at};
            return false;
        }
        // The double-click event comes after its press, at its time.
        if (dropping && time == dropped_time)
            return true;
        dropping = false;
        const bool went = last_release.known && last_release.window != window &&
                          (!last_release.window || !last_release.window->isVisible());
        if (!went)
            return false;
        const QStyleHints *hints = QGuiApplication::styleHints();
        if (time - last_release.time > ulong(hints->mouseDoubleClickInterval()) ||
            (at - last_release.at).manhattanLength() > hints->mouseDoubleClickDistance())
            return false;
        last_release.known = false;
        dropping = true;
        dropped_time = time;
        return true;
    }

private:
    struct Release {
        QPointer<QWidget> window;
        bool known = false;
        ulong time = 0;
        QPoint at;
    } last_release;
    bool dropping = false;
    ulong dropped_time = 0;

public:

    void redeliver()
    {
        auto pending = std::move(deferred);
        deferred.clear();
        for (auto &[target, event] : pending)
            if (target)
                QCoreApplication::postEvent(target, event.release());
    }
};

InputFilter *input_filter = nullptr;

void activate_modal_dialog()
{
    GrafPtr dialog = find_dialog_record();
    if (!dialog || !dialog->hwnd)
        return;
    // After the activation being handled has finished.
    QPointer<QWidget> window = dialog->hwnd->window();
    QTimer::singleShot(0, window, [window] {
        if (window && window->isVisible()) {
            window->raise();
            window->activateWindow();
        }
    });
}

// The event a piece of input stands for; nullEvent for what is no input.
// A shortcut is a key press that Qt has already matched to its command.
int16_t input_kind(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: return mouseDown;
    case QEvent::MouseButtonRelease: return mouseUp;
    case QEvent::KeyPress:
    case QEvent::Shortcut: return keyDown;
    case QEvent::KeyRelease: return keyUp;
    default: return nullEvent;
    }
}

// Pointer input and window moves seen; pointer_may_have_moved compares.
uint32_t pointer_changes = 1;

bool InputFilter::eventFilter(QObject *obj, QEvent *ev)
{
    QEvent::Type type = ev->type();
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        note_key_event(static_cast<QKeyEvent *>(ev));
        break;
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent *>(ev)->applicationState() != Qt::ApplicationActive)
            forget_held_keys();
        break;
    case QEvent::WindowActivate:
        // The keyboard is back from an alert or dialog: a key let go while
        // it was there is let go for the application too, after the
        // activation has been handled.
        if (obj == G->hwndFrame)
            QTimer::singleShot(0, G->hwndFrame, [] { release_missed_keys(); });
        break;
    default: break;
    }
    switch (type) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        ++pointer_changes;
        // The rulers' marks and a Ctrl+Alt drag follow the pointer.
        wake_passes();
        break;
    default: break;
    }
    if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(ev)->button() == Qt::LeftButton)
        leftDown = true;
    if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(ev)->button() == Qt::LeftButton) {
        leftDown = false;
        if (swallowRelease) {
            released = true;
            return true;
        }
    }
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::MouseButtonRelease) &&
        obj->isWidgetType() && static_cast<QMouseEvent *>(ev)->button() == Qt::LeftButton &&
        stray_click(static_cast<QWidget *>(obj), static_cast<QMouseEvent *>(ev)))
        return true;
    // Input reaches a window first and then its widget: it is held at the
    // widget, where EventAvail can tell which window it is for.
    if (poll_running && input_kind(type) != nullEvent && !obj->isWindowType()) {
        deferred.emplace_back(obj, ev->clone());
        wake_passes();
        return true;
    }
    if (forwarding)
        return false;

    // While a dialog whose menu item keeps the menus usable runs, the frame
    // does not stay active: it hands activation back to the dialog, also
    // when a menu of its bar closes.
    if (modal_state.modal && modal_state.hasMenuItem &&
        ((obj == G->hwndFrame && type == QEvent::WindowActivate) ||
         (type == QEvent::Hide && qobject_cast<QMenu *>(obj))))
        activate_modal_dialog();

    // Keys typed while no document window has the focus go to the document
    // area (Alt and its combinations stay the menu bar's).
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && G->hwndMDIClient &&
        makes_key_event(static_cast<QKeyEvent *>(ev)) &&
        (obj == G->hwndFrame || obj == G->hwndMDIClient ||
         obj == static_cast<QAbstractScrollArea *>(G->hwndMDIClient)->viewport())) {
        port_window_key(G->hwndMDIClient, static_cast<QKeyEvent *>(ev), type == QEvent::KeyPress);
        return true;
    }

    if (auto *sub = qobject_cast<QMdiSubWindow *>(obj)) {
        QWidget *doc = document_of(sub);
        if (!doc)
            return false;
        if (type == QEvent::Close) {
            ev->ignore();
            dispatch_event(doc, WM_CLOSE, 0, 0);
            return true;  // the application closes the window itself
        }
        // Maximized or back, the window's frame changes with its size: sizes
        // are measured against the frame it has now.
        if (type == QEvent::Resize)
            take_document_insets(record_for(doc), sub);
        if (geometry_by_program)
            return false;
        if (type == QEvent::Move)
            dispatch_event(doc, WM_MOVE, 0, 0);
        else if (type == QEvent::Resize) {
            QSize size = static_cast<QResizeEvent *>(ev)->size();
            dispatch_event(doc, WM_WINDOWPOSCHANGING, uintptr_t(size.width()), size.height());
        }
        return false;
    }

    // The Edit menu's keys typed in a text window go to its window as the
    // window's own keys do: there they choose the menu's commands, which
    // edit the text through its record (the widget's own undo or cut would
    // pass the record by). Each one's release follows it there.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && obj->property("vornTextEdit").toBool()) {
        auto *key = static_cast<QKeyEvent *>(ev);
        QWidget *window = static_cast<QWidget *>(obj)->parentWidget();
        const bool down = type == QEvent::KeyPress;
        const bool menu_key = down ? edit_menu_key(key) : menu_keys_down.erase(key->key()) > 0;
        if (menu_key && window && record_of(window)) {
            if (down)
                menu_keys_down.insert(key->key());
            port_window_key(window, key, down);
            return true;
        }
    }

    // A text window inserts what is typed (not Return or Tab), then hands
    // the character to its window as a key-down and a key-up.
    if (type == QEvent::KeyPress && obj->property("vornTextEdit").toBool()) {
        auto *key = static_cast<QKeyEvent *>(ev);
        QString text = key->text();
        if (text.isEmpty())
            return false;  // keys without a character go to the text window only
        bool insert = key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Tab;
        uintptr_t ch = text[0].unicode() < 256 ? text[0].unicode() : '?';
        if (insert) {
            forwarding = true;
            QCoreApplication::sendEvent(obj, ev);
            forwarding = false;
        }
        GrafPtr window = record_of(static_cast<QWidget *>(obj)->parentWidget());
        if (window) {
            InputScope scope(QCursor::pos(), modifiers_of(key->modifiers(), Qt::NoButton),
                             {insert ? int16_t(ch) : int16_t(0), {}});
            dispatch_event(window->hwnd, WM_KEYDOWN, ch, 0);
            dispatch_event(window->hwnd, WM_KEYUP, ch, 0);
        }
        return true;
    }
    return false;
}

}  // namespace

bool pointer_may_have_moved(uint32_t *seen)
{
    const bool moved = *seen != pointer_changes;
    *seen = pointer_changes;
    return moved;
}

bool input_at_rest()
{
    // A click holds its key of the piano window inside its handler.
    return !keys_down_for_application() && handler_depth == 0 && !modal_state.modal && !poll_running;
}

void install_event_filter()
{
    if (input_filter || !QCoreApplication::instance())
        return;
    input_filter = new InputFilter;
    QCoreApplication::instance()->installEventFilter(input_filter);
    ask_for_detectable_key_repeat();
}

// Key and mouse input of a window that shows a port.
void port_window_key(QWidget *window, QKeyEvent *e, bool down)
{
    if (!makes_key_event(e) || (!down && e->isAutoRepeat()))
        return;
    int vk = virtual_key(e->key(), e->modifiers() & Qt::KeypadModifier);
    if (!vk)
        return;
    // A held key's repeat is the same key again: an autoKey event.
    const bool repeat = down && key_repeats(e);
    if (!down)
        key_went_up(e);
    release_missed_keys(down && !repeat ? e : nullptr);
    if (down && !repeat)
        key_went_down_in(window, e, uintptr_t(vk));
    InputScope scope(QCursor::pos(), modifiers_of(e->modifiers(), Qt::NoButton),
                     {0, down ? e->text() : QString()});
    dispatch_event(window, down ? WM_KEYDOWN : WM_KEYUP, uintptr_t(vk), repeat ? key_was_down : 0);
}

void port_window_mouse(QWidget *window, QMouseEvent *e, bool down)
{
    if (e->button() != Qt::LeftButton)
        return;
    QPoint global = e->globalPosition().toPoint();
    // The buttons after this press or release, as the window system reports them.
    InputScope scope(global, modifiers_of(e->modifiers(), e->buttons()));
    QPoint local = e->position().toPoint();
    dispatch_event(window, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, intptr_t((local.y() << 16) | (local.x() & 0xFFFF)));
}

Boolean EventAvail(int16_t mask, EventRecord *event)
{
    // Operations poll also where the layer's windows were never made.
    install_event_filter();
    if (!input_filter)
        return false;
    bool outer = !poll_running;
    poll_running = true;
    {
        HeldLoop held;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    poll_running = !outer;

    // A click on a window of the layer comes before keys and other clicks,
    // and is the one described.
    Boolean waiting = false;
    for (auto &[target, ev] : input_filter->deferred) {
        int16_t what = input_kind(ev->type());
        if (!target || !(mask & (1 << what)))
            continue;
        if (what == mouseDown || what == mouseUp) {
            GrafPtr window = target->isWidgetType() ? record_of(static_cast<QWidget *>(target.data())) : nullptr;
            if (window) {
                auto *m = static_cast<QMouseEvent *>(ev.get());
                QPoint global = m->globalPosition().toPoint();
                *event = {what, reinterpret_cast<uintptr_t>(window), TickCount(), {global.x(), global.y()},
                          modifiers_of(m->modifiers(), m->buttons())};
                return true;
            }
        }
        waiting = true;  // a key, or a click elsewhere: the record is not filled
    }
    return waiting;
}

void release_deferred_input()
{
    if (input_filter)
        input_filter->redeliver();
}

Boolean WaitMouseUp()
{
    if (!input_filter || !input_filter->leftDown)
        return false;
    input_filter->swallowRelease = true;
    input_filter->released = false;
    {
        HeldLoop held;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    input_filter->swallowRelease = false;
    return !input_filter->released && input_filter->leftDown;
}

void drag_top_level_window(QWidget *window, Point pt)
{
    QWidget *outer = window->window();
    outer->raise();
    outer->activateWindow();
    // The window system moves the window itself where it can; otherwise it
    // follows the mouse here until the button is let go.
    if (outer->windowHandle() && outer->windowHandle()->startSystemMove()) {
        if (input_filter)
            input_filter->leftDown = false;  // the release goes to the window system
        return;
    }
    QPoint grab = QPoint(pt.h, pt.v) - outer->pos();
    while (WaitMouseUp()) {
        outer->move(QCursor::pos() - grab);
        QThread::msleep(5);
    }
    outer->move(QCursor::pos() - grab);
}

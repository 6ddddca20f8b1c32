#include "toolbox_session.h"

#include "toolbox/event_input.h"
#include "toolbox/pass_guard.h"
#include "toolbox/widgets.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <thread>
#include <utility>

namespace {

class EventsTest : public ToolboxSession {
protected:
    void click(QWidget *w, QEvent::Type type, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Qt::MouseButtons after = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QPointF local(10, 12);
        QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton, after, mods);
        QCoreApplication::sendEvent(w, &e);
    }
    void key(QWidget *w, QEvent::Type type, int k, Qt::KeyboardModifiers mods = Qt::NoModifier,
             const QString &text = {})
    {
        QKeyEvent e(type, k, mods, text);
        QCoreApplication::sendEvent(w, &e);
    }
    static uintptr_t address(WindowPtr w) { return reinterpret_cast<uintptr_t>(w); }
};

TEST_F(EventsTest, NothingBeforeTheFirstGetNextEvent)
{
    WindowPtr w = open_window("first");
    events_started = false;
    click(w->hwnd, QEvent::MouseButtonPress);
    key(w->hwnd, QEvent::KeyPress, Qt::Key_A);
    frame_command(600);
    EXPECT_TRUE(take().empty());

    EventRecord e;
    GetNextEvent(everyEvent, &e);
    click(w->hwnd, QEvent::MouseButtonPress);
    auto events = take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event.what, mouseDown);
    EXPECT_EQ(G->eventResult, 7) << "the handler's result is kept";

    EXPECT_FALSE(GetNextEvent(64, &e));
    GetNextEvent(0, &e);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "GetNextEvent():\nThe parameter 'eventMask' must be 'everyEvent'.");
}

TEST_F(EventsTest, WindowMessagesBecomeMouseDownsWithTheirPartCodes)
{
    WindowPtr w = open_window("parts");
    auto *sub = qobject_cast<QMdiSubWindow *>(w->hwnd->parentWidget());
    ASSERT_NE(sub, nullptr);
    auto *doc = static_cast<PortWindow *>(w->hwnd);
    WindowPtr frame = record_of(G->hwndFrame);

    struct Case {
        const char *name;
        std::function<void()> act;
        int16_t what;
        WindowPtr window;
        int16_t part;
    } cases[] = {
        {"menu command", [] { frame_command(0x0203); }, mouseDown, frame, inMenuBar},
        {"move", [&] { sub->move(sub->pos() + QPoint(7, 5)); }, mouseDown, w, inDrag},
        {"resize", [&] { sub->resize(sub->size() + QSize(20, 10)); }, mouseDown, w, inGrow},
        {"close box", [&] { sub->close(); }, mouseDown, w, inGoAway},
        {"scroll", [&] { doc->vScroll()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, mouseDown, w,
         inContent},
        {"click", [&] { click(w->hwnd, QEvent::MouseButtonPress); }, mouseDown, w, inContent},
        {"release", [&] { click(w->hwnd, QEvent::MouseButtonRelease); }, mouseUp, w, inDesk},
    };
    for (const Case &c : cases) {
        c.act();
        auto events = take();
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].event.what, c.what) << c.name;
        EXPECT_EQ(events[0].event.message, address(c.window)) << c.name;
        WindowPtr found = nullptr;
        EXPECT_EQ(__FindWindow(G->event.where, &found), c.part) << c.name;
        EXPECT_EQ(found, c.window) << c.name;
    }
    EXPECT_TRUE(sub->isVisible()) << "the close box leaves closing to the application";
    EXPECT_EQ(G->msg.message, uint32_t(WM_LBUTTONUP));
    EXPECT_TRUE(messages.empty());
}

TEST_F(EventsTest, KeysCarryVirtualKeyCodes)
{
    WindowPtr w = open_window("keys");
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        uintptr_t vk;
    } cases[] = {
        {Qt::Key_Left, Qt::NoModifier, 37},   {Qt::Key_Up, Qt::NoModifier, 38},
        {Qt::Key_Right, Qt::NoModifier, 39},  {Qt::Key_Down, Qt::NoModifier, 40},
        {Qt::Key_Delete, Qt::NoModifier, 46}, {Qt::Key_Backspace, Qt::NoModifier, 8},
        {Qt::Key_0, Qt::NoModifier, 0x30},    {Qt::Key_9, Qt::NoModifier, 0x39},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0x31}, {Qt::Key_A, Qt::ControlModifier, 'A'},
        {Qt::Key_Semicolon, Qt::NoModifier, 186}, {Qt::Key_Equal, Qt::NoModifier, 187},
        {Qt::Key_Minus, Qt::NoModifier, 189}, {Qt::Key_BracketLeft, Qt::NoModifier, 219},
        {Qt::Key_BracketRight, Qt::NoModifier, 221}, {Qt::Key_Plus, Qt::KeypadModifier, 107},
    };
    for (const Case &c : cases) {
        key(w->hwnd, QEvent::KeyPress, c.qtKey, c.mods);
        key(w->hwnd, QEvent::KeyRelease, c.qtKey, c.mods);
        auto events = take();
        ASSERT_EQ(events.size(), 2u) << c.qtKey;
        EXPECT_EQ(events[0].event.what, keyDown);
        EXPECT_EQ(events[0].event.message, c.vk) << c.qtKey;
        EXPECT_EQ(events[1].event.what, keyUp);
        EXPECT_EQ(events[1].event.message, c.vk);
    }
    // Shift, Ctrl (and Alt) alone make no key event, nor does Alt pressed
    // after Shift (it arrives as Meta); nor does an Alt chord.
    const std::pair<int, Qt::KeyboardModifiers> modifiers[] = {{Qt::Key_Shift, Qt::NoModifier},
                                                               {Qt::Key_Control, Qt::NoModifier},
                                                               {Qt::Key_Alt, Qt::NoModifier},
                                                               {Qt::Key_Meta, Qt::ShiftModifier}};
    for (const auto &[k, mods] : modifiers) {
        key(w->hwnd, QEvent::KeyPress, k, mods);
        key(w->hwnd, QEvent::KeyRelease, k, mods);
    }
    key(w->hwnd, QEvent::KeyPress, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(take().empty());
}

// A held key is one key. The server sends its repeats as presses alone
// (or the toolkit marks them): each is an autoKey event. A key let go while
// another window had the keyboard (an alert) is let go for the application
// when the frame is active again, or at the next key.
TEST_F(EventsTest, AHeldKeyIsOneKey)
{
    WindowPtr w = open_window("held");
    QWidget alert;
    auto send = [](QWidget *to, QEvent::Type type, int k, quint64 time, bool marked = false) {
        const quint32 scan = k == Qt::Key_K ? 45 : 44;
        QKeyEvent e(type, k, Qt::NoModifier, scan, 0, 0, QString(QChar(k).toLower()), marked);
        e.setTimestamp(time);
        QCoreApplication::sendEvent(to, &e);
    };
    auto kinds = [&] {
        std::vector<std::pair<int16_t, uintptr_t>> out;
        for (const ReceivedEvent &r : take())
            out.emplace_back(r.event.what, r.event.message);
        return out;
    };
    using Seen = std::vector<std::pair<int16_t, uintptr_t>>;
    send(w->hwnd, QEvent::KeyPress, Qt::Key_K, 100);
    send(w->hwnd, QEvent::KeyPress, Qt::Key_K, 760);
    send(w->hwnd, QEvent::KeyRelease, Qt::Key_K, 800, true);
    send(w->hwnd, QEvent::KeyPress, Qt::Key_K, 800, true);
    send(w->hwnd, QEvent::KeyRelease, Qt::Key_K, 900);
    send(w->hwnd, QEvent::KeyPress, Qt::Key_K, 1000);
    EXPECT_EQ(kinds(), (Seen{{keyDown, 'K'}, {autoKey, 'K'}, {autoKey, 'K'}, {keyUp, 'K'}, {keyDown, 'K'}}));

    send(&alert, QEvent::KeyRelease, Qt::Key_K, 1100);
    EXPECT_TRUE(kinds().empty());
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(G->hwndFrame, &activate);
    QCoreApplication::processEvents();
    EXPECT_EQ(kinds(), (Seen{{keyUp, 'K'}}));

    // K let go in the alert, then a key pressed in the document before the
    // frame was activated again: K's key-up comes first, also when the key
    // pressed is K itself (the new press is a key-down, not a repeat).
    struct Case {
        int next;
        Seen seen;
    } cases[] = {
        {Qt::Key_J, {{keyDown, 'K'}, {keyUp, 'K'}, {keyDown, 'J'}, {keyUp, 'J'}}},
        {Qt::Key_K, {{keyDown, 'K'}, {keyUp, 'K'}, {keyDown, 'K'}, {keyUp, 'K'}}},
    };
    quint64 time = 1200;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.next);
        send(w->hwnd, QEvent::KeyPress, Qt::Key_K, time);
        send(&alert, QEvent::KeyRelease, Qt::Key_K, time + 100);
        send(w->hwnd, QEvent::KeyPress, c.next, time + 200);
        send(w->hwnd, QEvent::KeyRelease, c.next, time + 300);
        EXPECT_EQ(kinds(), c.seen);
        time += 1000;
    }
}

TEST_F(EventsTest, ModifierBits)
{
    struct Case {
        bool ctrl, shift, alt, caps, button;
        uint16_t bits;
    } cases[] = {
        {false, false, false, false, false, 128},  {false, false, false, false, true, 0},
        {true, false, false, false, false, 384},   {false, true, false, false, false, 640},
        {false, false, true, false, false, 2176},  {false, false, false, true, false, 1152},
        {true, true, true, true, true, 256 + 512 + 1024 + 2048},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modifier_bits(c.ctrl, c.shift, c.alt, c.caps, c.button), c.bits);

    WindowPtr w = open_window("mods");
    click(w->hwnd, QEvent::MouseButtonPress, Qt::ShiftModifier | Qt::ControlModifier);
    click(w->hwnd, QEvent::MouseButtonRelease);
    auto events = take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event.modifiers, cmdKey | shiftKey) << "button down: no btnState";
    EXPECT_EQ(events[1].event.modifiers, btnState);
    EXPECT_EQ(events[0].event.modifiers & controlKey, 0);
}

TEST_F(EventsTest, TypingInATextWindowGivesCharacterKeyEvents)
{
    WindowPtr w = open_window("text");
    auto *edit = new QTextEdit(w->hwnd);
    edit->setProperty("vornTextEdit", true);
    edit->show();
    key(edit, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    key(edit, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    key(edit, QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    key(edit, QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    auto events = take();
    ASSERT_EQ(events.size(), 8u);
    const uintptr_t expected[] = {'a', '\r', '\t', 'b'};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(events[2 * i].event.what, keyDown);
        EXPECT_EQ(events[2 * i].event.message, expected[i]);
        EXPECT_EQ(events[2 * i + 1].event.what, keyUp);
        EXPECT_EQ(events[2 * i + 1].event.message, expected[i]);
        EXPECT_EQ(events[2 * i].msg.hwnd, w->hwnd) << "the text window's window receives them";
    }
    EXPECT_EQ(edit->toPlainText(), "ab") << "Return and Tab are not inserted";
}

// The Edit menu's keys typed in a text window are its window's keys, with
// their key codes, down and up, as typed in the window itself: the menu's
// commands take them. The widget neither types their control characters
// nor runs its own cut.
TEST_F(EventsTest, EditMenuKeysInATextWindowAreItsWindowsKeys)
{
    WindowPtr w = open_window("text");
    auto *edit = new QTextEdit(w->hwnd);
    edit->setProperty("vornTextEdit", true);
    edit->setPlainText("Hi");
    edit->selectAll();
    edit->show();
    for (char letter : {'Z', 'X', 'C', 'V'}) {
        SCOPED_TRACE(letter);
        const int k = Qt::Key_A + (letter - 'A');
        key(edit, QEvent::KeyPress, k, Qt::ControlModifier, QString(QChar(letter - '@')));
        key(edit, QEvent::KeyRelease, k, Qt::ControlModifier, QString(QChar(letter - '@')));
        auto events = take();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].event.what, keyDown);
        EXPECT_EQ(events[0].event.message, uintptr_t(letter));
        EXPECT_NE(events[0].event.modifiers & cmdKey, 0);
        EXPECT_EQ(events[1].event.what, keyUp);
        EXPECT_EQ(events[1].event.message, uintptr_t(letter));
        EXPECT_EQ(events[0].msg.hwnd, w->hwnd);
    }
    EXPECT_EQ(edit->toPlainText(), "Hi");
}

TEST_F(EventsTest, MenuCommandDuringModalDialogEndsItWith101)
{
    modal_state.modal = true;
    modal_state.hasMenuItem = true;
    frame_command(0x0305);
    EXPECT_EQ(modal_state.hit, 101);
    EXPECT_TRUE(take().empty()) << "the command does not reach the handler";
    EXPECT_EQ(G->msg.message, uint32_t(WM_COMMAND));
    EXPECT_EQ(G->msg.wParam, 0x0305u);

    // Without item 101 the command is an ordinary event (the frame itself
    // is disabled by the dialog, so none arrives from the user).
    modal_state = {};
    modal_state.modal = true;
    frame_command(0x0305);
    EXPECT_EQ(modal_state.hit, 0);
}

TEST_F(EventsTest, ActivationEvents)
{
    WindowPtr a = open_window("a");
    WindowPtr b = open_window("b");
    auto *area = static_cast<QMdiArea *>(G->hwndMDIClient);
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(a->hwnd->parentWidget()));
    auto events = take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event.what, activateEvt);
    EXPECT_EQ(events[0].event.message, reinterpret_cast<uintptr_t>(b));
    EXPECT_EQ(events[0].event.modifiers & activeFlag, 0);
    EXPECT_EQ(events[1].event.message, reinterpret_cast<uintptr_t>(a));
    EXPECT_EQ(events[1].event.modifiers & activeFlag, activeFlag);

    dispatch_event(G->hwndFrame, WM_ACTIVATEAPP, 1, 0);
    dispatch_event(G->hwndFrame, WM_ACTIVATEAPP, 0, 0);
    events = take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event.what, appActivateEvt);
    EXPECT_EQ(events[1].event.what, appDeactivateEvt);
}

TEST_F(EventsTest, TickCountRunsAtSixtyPerSecond)
{
    uint32_t t0 = TickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    uint32_t t1 = TickCount();
    EXPECT_GE(t1 - t0, 11u);
    EXPECT_LE(t1 - t0, 20u);
    WindowPtr w = open_window("when");
    click(w->hwnd, QEvent::MouseButtonPress);
    auto events = take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_GE(events[0].event.when, t1);
    EXPECT_LE(events[0].event.when, TickCount());
}

TEST_F(EventsTest, EventAvailLooksWithoutTaking)
{
    WindowPtr w = open_window("avail");
    QPointF local(3, 4);
    QCoreApplication::postEvent(w->hwnd, new QMouseEvent(QEvent::MouseButtonPress, local, w->hwnd->mapToGlobal(local),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    EventRecord e{};
    EXPECT_TRUE(EventAvail(everyEvent, &e));
    EXPECT_EQ(e.what, mouseDown);
    EXPECT_EQ(e.message, reinterpret_cast<uintptr_t>(w));
    EXPECT_TRUE(take().empty()) << "the click is still waiting";
    GetNextEvent(everyEvent, &e);
    auto events = take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event.what, mouseDown);
    EXPECT_FALSE(EventAvail(everyEvent, &e));
}

// An event as the handler saw it: kind, window (with the active flag of an
// activation) or key, and the window-system message it was made from.
struct Seen {
    int16_t what;
    uintptr_t message;
    uint32_t msg;
    bool operator==(const Seen &) const = default;
    friend std::ostream &operator<<(std::ostream &out, const Seen &s)
    {
        return out << "{what " << s.what << ", " << std::hex << s.message << std::dec << ", msg " << s.msg << "}";
    }
};

// What the user does while an operation polls: another window comes
// forward, two are closed, keys are let go and pressed. Only a key press
// counts for the poll, and no handler runs inside it; the loop's next
// GetNextEvent hands everything out in the order it happened, the held keys
// last, except what belongs to a window disposed in between.
TEST_F(EventsTest, APollHoldsEveryEventUntilTheNextGetNextEvent)
{
    WindowPtr a = open_window("a");
    WindowPtr b = open_window("b");
    WindowPtr c = open_window("c");
    auto *area = static_cast<QMdiArea *>(G->hwndMDIClient);
    auto sub = [](WindowPtr w) { return qobject_cast<QMdiSubWindow *>(w->hwnd->parentWidget()); };
    QMdiSubWindow *sub_a = sub(a);
    QMetaObject::invokeMethod(area, [area, sub_a] { area->setActiveSubWindow(sub_a); }, Qt::QueuedConnection);
    QCoreApplication::postEvent(sub(b), new QCloseEvent);
    QCoreApplication::postEvent(sub(c), new QCloseEvent);
    QCoreApplication::postEvent(a->hwnd, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier));
    EventRecord e{};
    EXPECT_FALSE(EventAvail(mDownMask | keyDownMask, &e)) << "a key let go asks for no attention";
    QCoreApplication::postEvent(a->hwnd, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier));
    EXPECT_TRUE(EventAvail(mDownMask | keyDownMask, &e));
    EXPECT_TRUE(take().empty()) << "no handler ran inside the polls";
    EXPECT_EQ(area->activeSubWindow(), sub_a) << "the window system went ahead";

    DisposeWindow(c);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GetNextEvent(everyEvent, &e);
    std::vector<Seen> seen;
    for (const ReceivedEvent &r : take())
        if (r.event.what != updateEvt)
            seen.push_back({r.event.what, r.event.what == activateEvt ? r.event.message | (r.event.modifiers & activeFlag)
                                                                      : r.event.message,
                            r.msg.message});
    std::vector<Seen> expected = {
        {activateEvt, address(a) | activeFlag, WM_MDIACTIVATE},
        {mouseDown, address(b), WM_CLOSE},
        {keyUp, 'A', WM_KEYUP},
        {keyDown, 'B', WM_KEYDOWN},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_NE(area->subWindowList().indexOf(sub(b)), -1) << "the application closes windows itself";
}

// Keys that wait for the event loop while more are typed: each key-down
// reaches the handler with its own character, both from a window and from a
// text window that typed it itself. A text is opened by its first key, so
// the key's character must not be a later key's.
TEST_F(EventsTest, AWaitingKeyKeepsItsOwnCharacter)
{
    WindowPtr w = open_window("keys");
    auto *edit = new QTextEdit(w->hwnd);
    edit->setProperty("vornTextEdit", true);
    static std::vector<std::pair<int16_t, QString>> at_delivery;
    at_delivery.clear();
    on_event = [] {
        if (G->event.what == keyDown)
            at_delivery.emplace_back(te_key_typed, te_window_key_text);
    };
    {
        PassGuard work;
        key(w->hwnd, QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
        key(w->hwnd, QEvent::KeyPress, Qt::Key_O, Qt::NoModifier, "o");
        key(edit, QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, "l");
        key(w->hwnd, QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c");
        EXPECT_TRUE(take().empty());
    }
    EventRecord e;
    GetNextEvent(everyEvent, &e);
    on_event = nullptr;
    const std::vector<std::pair<int16_t, QString>> expected = {{0, "d"}, {0, "o"}, {'l', ""}, {0, "c"}};
    EXPECT_EQ(at_delivery, expected);
}

// The event loop's pass as the program drives it: a zero timer that runs
// GetNextEvent, and starts only when no other work owns the program.
struct PassTimer {
    static inline int passes = 0, refused = 0, resumed = 0;
    QTimer timer;
    PassTimer()
    {
        passes = refused = resumed = 0;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (!pass_may_start()) {
                ++refused;
                return;
            }
            PassGuard pass;
            ++passes;
            EventRecord e;
            GetNextEvent(everyEvent, &e);
        });
        set_pass_resumer([] { ++resumed; });
    }
    ~PassTimer() { set_pass_resumer(nullptr); }
};

// Work that owns the program (a format, say) lets Qt's queue run: the due
// pass does not start inside it, and the key and the close box used
// meanwhile reach no handler. Once the work ends the pass is resumed, and
// it hands both out in order. An event handler that runs Qt's queue (a file
// dialog) holds what comes meanwhile in the same way; a modal dialog's loop
// hands it out.
TEST_F(EventsTest, NoPassOrHandlerStartsInsideOtherWork)
{
    WindowPtr w = open_window("work");
    auto *sub = qobject_cast<QMdiSubWindow *>(w->hwnd->parentWidget());
    PassTimer pass;
    {
        PassGuard work;
        pass.timer.start(0);
        QCoreApplication::postEvent(w->hwnd, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
        QCoreApplication::postEvent(sub, new QCloseEvent);
        QCoreApplication::processEvents();
        EXPECT_EQ(PassTimer::refused, 1);
        EXPECT_TRUE(take().empty()) << "no handler ran inside the work";
        EXPECT_EQ(PassTimer::resumed, 0);
    }
    EXPECT_EQ(PassTimer::resumed, 1) << "the refused pass is resumed once the work is done";
    pass.timer.start(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(PassTimer::passes, 1);
    std::vector<Seen> seen;
    for (const ReceivedEvent &r : take())
        if (r.event.what != updateEvt)
            seen.push_back({r.event.what, r.event.message, r.msg.message});
    EXPECT_EQ(seen, (std::vector<Seen>{{keyDown, 'A', WM_KEYDOWN}, {mouseDown, address(w), WM_CLOSE}}));

    // A handler that runs Qt's queue itself.
    static WindowPtr target;
    static std::vector<size_t> seen_inside;
    static auto keys_received = [] {
        return size_t(std::count_if(received.begin(), received.end(),
                                    [](const ReceivedEvent &r) { return r.event.what == keyDown; }));
    };
    target = w;
    seen_inside.clear();
    on_event = [] {
        on_event = nullptr;
        QCoreApplication::postEvent(target->hwnd, new QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier));
        QCoreApplication::processEvents();
        seen_inside.push_back(keys_received());
        EventRoute dialog(RouteEvents::deliver);
        QCoreApplication::postEvent(target->hwnd, new QKeyEvent(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier));
        QCoreApplication::processEvents();
        seen_inside.push_back(keys_received());
    };
    pass.timer.start(0);
    QCoreApplication::postEvent(w->hwnd, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier));
    QCoreApplication::processEvents();
    EXPECT_EQ(seen_inside, (std::vector<size_t>{1, 2})) << "C waited; D came through the dialog's loop";
    pass.timer.start(0);
    QCoreApplication::processEvents();
    std::vector<uintptr_t> keys;
    for (const ReceivedEvent &r : take())
        if (r.event.what == keyDown)
            keys.push_back(r.event.message);
    EXPECT_EQ(keys, (std::vector<uintptr_t>{'B', 'D', 'C'}));
}

}  // namespace

#include "toolbox_session.h"

#include "toolbox/event_input.h"
#include "toolbox/widgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

#include <cstdlib>
#include <cstring>

// Key input as the platform delivers it, through the toolkit's shortcut
// matching (the entry point the toolkit's own test library uses).
Q_GUI_EXPORT bool qt_handleKeyEvent(QWindow *window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString &text, bool autorep, ushort count);

namespace {

class WindowsTest : public ToolboxSession {
protected:
    QMdiSubWindow *sub_of(WindowPtr w) { return qobject_cast<QMdiSubWindow *>(w->hwnd->parentWidget()); }
};

TEST_F(WindowsTest, NewWindowRecordTitleAndPlace)
{
    int16_t before = window_record_count();
    Rect bounds{100, 120, 420, 360};
    WindowPtr w = NewWindow(nullptr, &bounds, "pUntitled"_p, true, 0, nullptr, true, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->filler, 'M');
    EXPECT_EQ(w->windowKind, userKind);
    EXPECT_EQ(window_record_count(), before + 1);
    EXPECT_EQ(sub_of(w)->windowTitle(), "Untitled");
    SetWTitle(w, "piano part");
    EXPECT_EQ(sub_of(w)->windowTitle(), "piano part") << "a title made at run time keeps its p";

    // The content lies where bounds (screen coordinates) put it.
    QPoint content = w->hwnd->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(content, QPoint(100, 120));
    EXPECT_EQ(w->hwnd->size(), QSize(320, 240));
    EXPECT_EQ(w->portRect.right - w->portRect.left, 320);
    EXPECT_EQ(w->portRect.bottom - w->portRect.top, 240);
    EXPECT_LE(w->portOffset.left, 0);
    EXPECT_LT(w->portOffset.top, 0) << "the title bar lies above the content";
    EXPECT_EQ(FrontWindow(), w);

    __MoveWindow(w, 30, 40, true);
    EXPECT_EQ(w->hwnd->mapTo(G->hwndMDIClient, QPoint(0, 0)) -
                  static_cast<QMdiArea *>(G->hwndMDIClient)->viewport()->mapTo(G->hwndMDIClient, QPoint(0, 0)),
              QPoint(30, 40));
    SizeWindow(w, 200, 150, true);
    EXPECT_EQ(w->hwnd->size(), QSize(200, 150));
    EXPECT_TRUE(take().empty()) << "the layer's own moves and resizes are not the user's";
}

// Ctrl+W typed in a document window is the application's key (bound to
// Close by default, rebindable): the window's own system menu must not also
// take it as its Close, which turned the key into a click in the close box.
TEST_F(WindowsTest, CtrlKeysInADocumentWindowAreTheApplicationsOnly)
{
    WindowPtr a = open_window("Alpha");
    WindowPtr b = open_window("Beta");
    static_cast<QMdiArea *>(G->hwndMDIClient)->setActiveSubWindow(sub_of(b));
    G->hwndFrame->activateWindow();
    b->hwnd->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), b->hwnd);
    received.clear();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        qt_handleKeyEvent(G->hwndFrame->windowHandle(), type, Qt::Key_W, Qt::ControlModifier, QString(QChar(23)), false, 1);
    QCoreApplication::processEvents();
    std::vector<ReceivedEvent> events = take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event.what, keyDown);
    EXPECT_EQ(events[0].msg.message, WM_KEYDOWN);
    EXPECT_EQ(events[0].msg.wParam, uintptr_t('W'));
    EXPECT_EQ(events[0].msg.hwnd, b->hwnd);
    EXPECT_EQ(events[1].event.what, keyUp);
    EXPECT_TRUE(sub_of(a)->isVisible() && sub_of(b)->isVisible());
    DisposeWindow(a);
    DisposeWindow(b);
}

TEST_F(WindowsTest, RecordsAreRenumberedWhenOneGoes)
{
    WindowPtr a = open_window("a");
    WindowPtr b = open_window("b");
    WindowPtr c = open_window("c");
    EXPECT_EQ(b->refCon, a->refCon + 1);
    EXPECT_EQ(c->refCon, b->refCon + 1);
    int32_t bIndex = b->refCon;
    int16_t count = window_record_count();
    DisposeWindow(b);
    EXPECT_EQ(c->refCon, bIndex);
    EXPECT_EQ(window_record_count(), count - 1);
    EXPECT_EQ(a->nextWindow, c);

    DisposeWindow(a);
    DisposeWindow(c);
    EXPECT_EQ(FrontWindow(), record_of(G->hwndFrame)) << "no document window: the frame";
    EXPECT_EQ(FrontWindow()->filler, 'F');

    // A window the layer has not seen gets an 'X' record on demand.
    QWidget stray;
    EXPECT_EQ(hwnd_to_window(&stray, false), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("hwnd_to_window():\nA WindowRecord does not exist for hwnd = 0x"), std::string::npos);
    GrafPtr r = hwnd_to_window(&stray, true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->filler, 'X');
    EXPECT_EQ(destroy_invalid_WindowRecord(&stray), 1);
}

TEST_F(WindowsTest, DisposingAWindowFromItsOwnCloseBox)
{
    WindowPtr w = open_window("closing");
    int16_t count = window_record_count();
    on_event = [] {
        WindowPtr window = nullptr;
        if (__FindWindow(G->event.where, &window) == inGoAway)
            DisposeWindow(window);
    };
    QPointer<QMdiSubWindow> sub = sub_of(w);
    sub->close();
    EXPECT_EQ(window_record_count(), count - 1) << "the record goes at once";
    EXPECT_EQ(FrontWindow(), record_of(G->hwndFrame));
    EventRecord e;
    GetNextEvent(everyEvent, &e);
    EXPECT_TRUE(sub.isNull()) << "the widget goes once the handler has returned";
    EXPECT_TRUE(messages.empty());
}

TEST_F(WindowsTest, UserResizeAndGrowWindow)
{
    WindowPtr w = open_window("grow");
    QMdiSubWindow *sub = sub_of(w);
    QSize frame = sub->size() - w->hwnd->size();
    sub->resize(sub->size() + QSize(300, 200));
    auto events = take();
    ASSERT_EQ(events.size(), 1u);
    // The application limits the size while the user's resize is current.
    SizeWindow(w, 10, 10, true);
    EXPECT_NE(w->hwnd->size(), QSize(10, 10)) << "SizeWindow does nothing during the user's resize";
    Rect limits{50, 50, 260, 180};
    Point size = GrowWindow(w, G->event.where, &limits);
    EXPECT_EQ(size.h, 260);
    EXPECT_EQ(size.v, 180);
    QCoreApplication::processEvents();
    EXPECT_EQ(sub->size(), QSize(260, 180) + frame);

    // A position change without a size answers 0.
    G->msg.wParam = 0;
    G->msg.lParam = 0;
    size = GrowWindow(w, G->event.where, &limits);
    EXPECT_EQ(size.h, 0);
    EXPECT_EQ(size.v, 0);

    // Outside a resize, the misuse is reported.
    frame_command(0x0101);
    GrowWindow(w, G->event.where, &limits);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "GrowWindow():\nThe HWND passed to GrowWindow() does not agree with the HWND of the last message.");
}

TEST_F(WindowsTest, FindWindowWithAStalePointReportsAndAnswers)
{
    WindowPtr w = open_window("stale");
    sub_of(w)->move(sub_of(w)->pos() + QPoint(3, 3));
    take();
    WindowPtr found = nullptr;
    Point elsewhere{G->msg.pt.h + 1, G->msg.pt.v};
    EXPECT_EQ(__FindWindow(elsewhere, &found), inDrag);
    EXPECT_EQ(found, w);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("__FindWindow():\nThe event is no longer current!\nPassed point = (", 0), 0u);
    DragWindow(w, G->msg.pt, nullptr);
    EXPECT_EQ(messages.size(), 1u) << "after a move DragWindow has nothing to do";
}

TEST_F(WindowsTest, UpdateEventsAndTheUpdateBracket)
{
    WindowPtr w = open_window("update");
    w->updatePending = 1;
    w->hwnd->repaint();
    auto events = take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event.what, updateEvt);
    EXPECT_EQ(events[0].event.message, reinterpret_cast<uintptr_t>(w));
    w->hwnd->repaint();
    EXPECT_TRUE(take().empty()) << "showing the image again is no update";

    // Inside the bracket the window is the port; afterwards the port that
    // was current comes back with its settings, keeping the pen drawn with.
    GrafPtr before = G->qd.thePort;
    SetPort(w);
    PenNormal();
    TextSize(10);
    MoveTo(1, 2);
    BeginUpdate(w);
    EXPECT_EQ(G->qd.thePort, w);
    PenPat(gray);
    TextSize(30);
    MoveTo(50, 60);
    Rect r{0, 0, 20, 20};
    PaintRect(&r);
    EndUpdate(w);
    EXPECT_EQ(G->qd.thePort, w);
    EXPECT_EQ(w->pnLoc.h, 1);
    EXPECT_EQ(w->txSize, 10);
    EXPECT_EQ(w->brushPat, gray) << "the brush drawn with stays";
    EXPECT_TRUE(messages.empty());
    SetPort(before);
}

// A document window's scroll bars show what a plain bar in their place
// shows, however often they are redrawn, after every change of look.
TEST_F(WindowsTest, ScrollBarsRedrawnFromTheirPicturesLookAsDrawnAfresh)
{
    QWidget holder; // one window, so both bars share its active state
    auto *page = new PortWindow(true, &holder);
    auto *plain = new QScrollBar(Qt::Vertical, &holder);
    page->setGeometry(0, 0, 300, 400);
    holder.resize(340, 400);
    holder.show();
    QScrollBar *bar = page->vScroll();
    plain->setGeometry(320, 0, bar->width(), bar->height());
    plain->setSingleStep(bar->singleStep());
    plain->setPageStep(bar->pageStep());

    const auto same_picture = [&](const char *step) {
        const QImage a = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage b = plain->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(a.size(), b.size()) << step;
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
            }
        EXPECT_LE(worst, 2) << step;
    };
    struct Step {
        const char *what;
        int maximum, value;
        bool enabled;
    };
    // The disabled look and the first one come back after a change between.
    const Step steps[] = {{"at rest", 14, 0, true},   {"disabled", 14, 0, false}, {"enabled again", 14, 0, true},
                          {"scrolled", 14, 9, true},  {"longer", 300, 9, true},    {"disabled", 300, 9, false},
                          {"first look", 14, 0, true}};
    for (const Step &s : steps) {
        for (QScrollBar *b : {bar, plain}) {
            b->setRange(0, s.maximum);
            b->setValue(s.value);
            b->setEnabled(s.enabled);
        }
        same_picture(s.what);
    }
}

// The second start of the program: run as a separate process that hands its
// command line to the test program and must end with exit code 0.
TEST(SingleInstanceChild, HandsOverAndEnds)
{
    const char *name = std::getenv("VORN_TEST_HANDOVER");
    if (!name)
        GTEST_SKIP() << "runs only as the second process of SingleInstance tests";
    single_instance_set_name(name);
    std::string path = std::getenv("VORN_TEST_HANDOVER_ARG");
    char program[] = "vorn";
    char *argv[] = {program, path.data(), nullptr};
    LibInit(nullptr, 2, argv);
    ADD_FAILURE() << "LibInit returned in a second instance";
    std::_Exit(3);
}

TEST_F(WindowsTest, SecondStartHandsItsCommandLineOver)
{
    struct Case {
        std::string arg;
        std::string expected;
    } cases[] = {
        {"/home/u/My Pieces/fugue.vrn", "vorn \"/home/u/My Pieces/fugue.vrn\""},
        {"/tmp/abcd.vrn", "vorn /tmp/abcd.vrn"},
        {std::string(300, 'x'), ""},  // too long for the hand-over: refused
    };
    for (const Case &c : cases) {
        G->fileToOpen[0] = '\0';
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VORN_TEST_HANDOVER", "vorn-test-" + QString::number(QCoreApplication::applicationPid()));
        env.insert("VORN_TEST_HANDOVER_ARG", QString::fromStdString(c.arg));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VORN_TEST_MAY_EXIT", "1"); // the second instance ends itself
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=SingleInstanceChild.HandsOverAndEnds"});
        ASSERT_TRUE(child.waitForStarted(60000));
        // A sanitizer build starting on a busy machine can take many
        // seconds; the deadline only stops a child that hangs.
        QElapsedTimer waited;
        waited.start();
        while (child.state() != QProcess::NotRunning && waited.elapsed() < 180000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            child.waitForFinished(10);
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(child.state(), QProcess::NotRunning);
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        EXPECT_EQ(child.readAllStandardOutput().count("Vorn is already running; this start was handed over to it.\n"), 1);
        EXPECT_EQ(std::string(G->fileToOpen), c.expected);
        EXPECT_LT(std::strlen(G->fileToOpen), sizeof G->fileToOpen);
    }
}

// Under a real X server (the CTest runs this program through xvfb-run when it
// is present) the frame with one document window is photographed.
TEST_F(WindowsTest, ScreenshotOfTheFrame)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs a real X server";
    WindowPtr w = open_window("Screenshot piece", {60, 90, 460, 390});
    SetPort(w);
    PenNormal();
    for (int y = 40; y <= 80; y += 10) {
        MoveTo(20, int16_t(y));
        LineTo(380, int16_t(y));
    }
    TextFont(-5);
    TextSize(20);
    TextMode(srcOr);
    MoveTo(20, 140);
    DrawString("Vorn");
    QWidget *frame = G->hwndFrame;
    frame->raise();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QScreen *screen = frame->screen();
    QPixmap shot = screen->grabWindow(0, frame->x(), frame->y(), frame->frameGeometry().width(),
                                      frame->frameGeometry().height());
    ASSERT_FALSE(shot.isNull());
    QImage image = shot.toImage();
    QString dir = qEnvironmentVariable("VORN_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    ASSERT_TRUE(image.save(dir + "/frame-with-document.png"));
    // The document window's drawing reached the screen: its black staff
    // lines lie where they were drawn.
    QPoint origin = w->hwnd->mapToGlobal(QPoint(0, 0)) - frame->pos();
    EXPECT_LT(qGray(image.pixel(origin + QPoint(100, 40))), 80);
    EXPECT_GT(qGray(image.pixel(origin + QPoint(100, 45))), 180);
}

}  // namespace

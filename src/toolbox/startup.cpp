// Start-up and end of the toolbox layer: the frame with its document area,
// the console, the QuickDraw globals.
#include "toolbox/startup.h"

#include "toolbox/event_input.h"
#include "toolbox/frame_placement.h"
#include "toolbox/memory.h"
#include "toolbox/menus.h"
#include "toolbox/utility.h"
#include "toolbox/widgets.h"

#include <cstdio>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTextEdit>
#include <QWindow>

#include <cstdlib>
#include <string>


namespace {
FrameWindow *frame = nullptr;
ConsoleWindow *console = nullptr;

std::string join_command_line(int argc, char **argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i)
            line += ' ';
        std::string arg = argv[i];
        if (arg.find(' ') != std::string::npos)
            line += '"' + arg + '"';
        else
            line += arg;
    }
    return line;
}
}  // namespace

FrameWindow *frame_window()
{
    return frame;
}

LibGlobals *LibInit(EventProc eventProc, int argc, char **argv)
{
    if (!single_instance_start(join_command_line(argc, argv).c_str())) {
        // Otherwise a start from a terminal would end without a word.
        std::puts("Vorn is already running; this start was handed over to it.");
        std::fflush(stdout);
        std::exit(0);
    }
    event_proc = eventProc;
    return G;
}

int LibShow(const Rect *framePos, const Rect *)
{
    QSettings profile(QSettings::IniFormat, QSettings::UserScope, "Vorn", "Kanot");
    toolbox_debug = profile.value("Kanot/debug", 0).toInt() != 0;

    // Placement as stored: x, y, width, height, each a 16-bit value.
    int x = int16_t(framePos ? framePos->left : 0), y = int16_t(framePos ? framePos->top : 0);
    int w = int16_t(framePos ? framePos->right : 0), h = int16_t(framePos ? framePos->bottom : 0);

    // Every window shows the program's icon, not the toolkit's.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vorn.svg")));

    G->desktopRgn = nullptr;
    G->wmgrPort = nullptr;
    frame = new FrameWindow;
    place_frame(frame, QRect(x, y, w, h), G->nCmdShow == SHOW_MAXIMIZED);
    G->hwndFrame = frame;
    G->hwndMDIClient = frame->mdi();
    G->hMenuBar = frame->menuBar();
    console = new ConsoleWindow;
    G->hwndConsole = console;
    G->hwndConsoleEdit = console->text();

    memory_reset();
    menus_reset();
    event_callback_enabled = true;
    modal_state = {};
    G->bSpaceToClient = 0;
    G->bTrimTrailingBlank = 0;
    G->bDirectText = 0;
    events_started = false;

    create_frame_record(frame);
    install_event_filter();
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, frame, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive || state == Qt::ApplicationInactive)
            dispatch_event(frame, WM_ACTIVATEAPP, state == Qt::ApplicationActive, 0);
    });

    // Keys and Alt+letter reach the menus at once, without a first click. A
    // second start never gets here: the running editor raises itself.
    frame->show();
    frame->raise();
    frame->activateWindow();
    return 0;
}

void InitGraf(QDGlobals *globals)
{
    GrafPtr framePort = frame ? record_of(frame) : nullptr;
    globals->thePort = framePort;
    globals->randSeedA = &globals->randSeedB;
    globals->randSeedB = &globals->randSeedA;
    globals->one = 1;
    if (!G->desktopRgn)
        G->desktopRgn = NewHandle(sizeof(Region));
    if (!G->wmgrPort)
        G->wmgrPort = NewHandle(sizeof(GrafPort));
    update_screen_bounds();
    static QCursor arrow(Qt::ArrowCursor);
    globals->arrow.hCursor = &arrow;
}

void frame_command(int id, intptr_t lParam)
{
    if (!frame)
        return;
    QMdiArea *area = frame->mdi();
    switch (id) {
    case cmdNextWindow: area->activateNextSubWindow(); return;
    case cmdPreviousWindow: area->activatePreviousSubWindow(); return;
    case cmdArrangeIcons: area->tileSubWindows(); return;
    case cmdCloseAll:
        // The application's Close command, once for every document window.
        for (int i = int(area->subWindowList().size()); i > 0; --i)
            frame_command(cmdClose, 0x10000);
        return;
    default:
        if (id >= cmdFirstChild) {
            QList<QMdiSubWindow *> listed = frame->listedWindows();
            if (id - cmdFirstChild < listed.size())
                area->setActiveSubWindow(listed[id - cmdFirstChild]);
            return;
        }
        dispatch_event(frame, WM_COMMAND, uintptr_t(id), lParam);
    }
}

namespace {

// Disabling the frame for a modal dialog disables every widget in it, and
// each menu then disables its title, on which the menu bar lays out all its
// titles again: with the program's thirty menus that cost more than opening
// the dialog. The bar shows every title disabled while it is itself
// disabled, whatever the titles say, so the menus do not hear of the
// frame's change (nor of its end), and their titles stay as they were.
class MenusApart : public QObject {
public:
    explicit MenusApart(QWidget *window)
    {
        for (QMenu *menu : window->findChildren<QMenu *>())
            menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::EnabledChange; }
};

}  // namespace

void set_enabled_apart_from_menus(QWidget *window, bool enabled)
{
    MenusApart apart(window);
    window->setEnabled(enabled);
}

void frame_modal_begin()
{
    if (!frame)
        return;
    if (modal_state.hasMenuItem)
        frame->centralWidget()->setEnabled(false);
    else
        set_enabled_apart_from_menus(frame, false);
}

void frame_modal_end()
{
    if (!frame)
        return;
    set_enabled_apart_from_menus(frame, true);
    frame->centralWidget()->setEnabled(true);
    frame->giveKeysBack();
}

void own_by_frame(QWidget *window)
{
    if (!window->isWindow() || window == frame)
        return;
    if (!(window->windowFlags() & Qt::Tool))
        window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint);
    if (!frame)
        return;
    // Without an owner of its own the toolkit names a hidden window as the
    // owner, and the window manager stacks the frame over the dialog.
    frame->winId();
    window->winId();
    if (QWindow *handle = window->windowHandle())
        handle->setTransientParent(frame->windowHandle());
}

void cleanup_before_quitting()
{
    menus_reset();
    delete console;
    console = nullptr;
    if (frame) {
        // Records of the document windows go with their windows.
        for (QMdiSubWindow *sub : frame->mdi()->subWindowList())
            delete sub;
    }
    delete frame;
    frame = nullptr;
    G->hwndFrame = G->hwndMDIClient = G->hwndConsole = G->hwndConsoleEdit = nullptr;
    G->hMenuBar = nullptr;
    G->desktopRgn = nullptr;
    G->wmgrPort = nullptr;
    G->qd.thePort = nullptr;
    memory_free_all();
    free_window_records();
    single_instance_stop();
}

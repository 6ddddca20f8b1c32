/*
 * Runs a program on a private X display and works it from outside, as a user would. Xvfb, openbox
 * and the program are started in that order as child processes and ended in the reverse one. Input
 * goes through xdotool processes, each run to its end, while window state is read from X
 * properties and pictures from the root window. Waiting goes through wait_until, which polls a
 * condition and gives up early once the program has ended. The functions at the end find staves,
 * measures and usable menus in the pictures by counting dark or differing pixels.
 */
#include "desktop.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros (Status, Bool, None) would break the toolkit's headers.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Windows come and go while a scenario looks at them: a window gone
// between two requests is no error of the scenario.
int ignore_x_errors(Display *, XErrorEvent *) { return 0; }

// Ends a process group: asked first, then made to.
void end_group(pid_t pid)
{
    // With 0, kill(-pid) would signal the caller's own group, and with the -1 of a failed fork it
    // would aim at process 1.
    if (pid <= 0)
        return;
    ::kill(-pid, SIGTERM);
    // About 2 s of grace (100 times 20 ms). Only the group's leader is waited for, and the call
    // that sees it ended also reaps it.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        QThread::msleep(20);
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Xlib hands out items of format 32 as C longs, 8 bytes each on 64-bit systems, hence the cast to
// unsigned long. At most 4096 items are read. A window that is gone, a property not set or one of
// another type gives an empty list.
std::vector<unsigned long> property_longs(Display *d, Window w, const char *name, Atom type)
{
    std::vector<unsigned long> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, type, &actual, &format, &count,
                           &after, &data) == Success &&
        data && format == 32)
        out.assign(reinterpret_cast<unsigned long *>(data), reinterpret_cast<unsigned long *>(data) + count);
    // Xlib allocates a buffer even for a property of zero length, so it is freed whether or not
    // its items were used.
    if (data)
        XFree(data);
    return out;
}

// The window manager's configuration. Its stock one moves a window on an
// Alt+drag and takes every Alt+click anywhere in it, so the program never
// sees one; desktops in common use leave both to the program, which picks
// annotations with them. Clicks focus and raise, the title bar moves, the
// edges resize; no keys are taken.
const char window_manager_rc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <doubleClickTime>500</doubleClickTime>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar Top Right Bottom Left TLCorner TRCorner BRCorner BLCorner">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Top"><mousebind button="Left" action="Drag"><action name="Resize"><edge>top</edge></action></mousebind></context>
    <context name="Left"><mousebind button="Left" action="Drag"><action name="Resize"><edge>left</edge></action></mousebind></context>
    <context name="Right"><mousebind button="Left" action="Drag"><action name="Resize"><edge>right</edge></action></mousebind></context>
    <context name="Bottom"><mousebind button="Left" action="Drag"><action name="Resize"><edge>bottom</edge></action></mousebind></context>
    <context name="TRCorner BRCorner TLCorner BLCorner">
      <mousebind button="Left" action="Drag"><action name="Resize"/></mousebind>
    </context>
    <context name="Close"><mousebind button="Left" action="Click"><action name="Close"/></mousebind></context>
    <context name="Iconify"><mousebind button="Left" action="Click"><action name="Iconify"/></mousebind></context>
    <context name="Maximize"><mousebind button="Left" action="Click"><action name="ToggleMaximize"/></mousebind></context>
  </mouse>
</openbox_config>
)";

// A line of the form "N\n" on the pipe Xvfb was given, within the time.
int read_display_number(int fd)
{
    std::string text;
    // Only polls that bring nothing count towards the limit, 1200 of them at 100 ms. The number
    // may arrive in pieces, so reading goes on up to the newline.
    for (int waited = 0; waited < 120000 && text.find('\n') == std::string::npos;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            waited += 100;
            continue;
        }
        char buffer[32];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // End of file means the server ended without naming a display. It shows here only because
        // the constructor has closed its own copy of the write end; otherwise a dead server would
        // cost the full two minutes.
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    // Since 0 is a display number too, failure is -1. For "99\n" atoi stops at the newline and
    // gives 99.
    return text.find('\n') == std::string::npos ? -1 : std::atoi(text.c_str());
}

} // namespace

// A step that fails puts its reason in start_errors_ and returns instead of throwing, so the
// object exists and its destructor ends whatever was started by then.
Desktop::Desktop(const QStringList &program_args) : dir_(std::make_unique<QTemporaryDir>())
{
    folder_ = dir_->path();
    for (const char *sub : {"config", "data", "runtime"})
        QDir(folder_).mkpath(sub);
    QFile sound(folder_ + "/alsa.conf");
    (void)sound.open(QIODevice::WriteOnly);
    // The XDG rules want the runtime directory open to its owner alone, and Qt warns about wider
    // permissions.
    QFile::setPermissions(folder_ + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The server names the free display it took on a pipe of ours.
    int fds[2];
    if (::pipe(fds) != 0) {
        start_errors_ = "no pipe for the X server's display number";
        return;
    }
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // Xvfb inherits the write end under the very number passed after -displayfd, so that end must
    // stay open across exec. The read end is marked close-on-exec and stays with us.
    server_ = start({"Xvfb", "-displayfd", QString::number(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                     "tcp"},
                    "xvfb.log");
    ::close(fds[1]);
    const int number = server_ > 0 ? read_display_number(fds[0]) : -1;
    ::close(fds[0]);
    if (number < 0) {
        start_errors_ = "Xvfb did not start (tools/packages.txt lists xvfb): " + log_text("xvfb.log");
        return;
    }
    // From here on start() puts this name in DISPLAY for each child; Xvfb itself was started
    // before there was one.
    display_name_ = ":" + std::to_string(number);
    // Xlib has one error handler for the whole process, and its default one exits on the first
    // error, such as a request on a window just closed.
    XSetErrorHandler(ignore_x_errors);
    display_ = XOpenDisplay(display_name_.c_str());
    if (!display_) {
        start_errors_ = "cannot open the display of the X server started";
        return;
    }

    // The window manager is up once it names its check window on the root.
    // Its configuration is the scenario's own: see window_manager_rc.
    QFile rc(folder_ + "/openbox-rc.xml");
    if (!rc.open(QIODevice::WriteOnly) || rc.write(window_manager_rc) < 0) {
        start_errors_ = "cannot write the window manager's configuration";
        return;
    }
    // Closing writes out what QFile still buffers; openbox must find the whole file when it
    // starts.
    rc.close();
    manager_ = start({"openbox", "--sm-disable", "--config-file", rc.fileName()}, "openbox.log");
    const Window root = DefaultRootWindow(display_);
    if (!wait_until([&] { return !property_longs(display_, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); })) {
        start_errors_ = "openbox did not start (tools/packages.txt lists openbox): " + log_text("openbox.log");
        return;
    }

    // A home of its own (files printed go there), fresh settings, no MIDI
    // (an empty sound configuration, so that every machine greets the start
    // with the same alert), and an internal or fatal report ends the program
    // with the report on its error output.
    // VORN_SCENARIO_PROGRAM runs the scenarios on another build of the program.
    const QString program = qEnvironmentVariable("VORN_SCENARIO_PROGRAM", VORN_PROGRAM);
    program_ = start(QStringList{program} + program_args, "program.log",
                     {"QT_QPA_PLATFORM=xcb", "HOME=" + folder_.toStdString(),
                      "XDG_CONFIG_HOME=" + (folder_ + "/config").toStdString(),
                      "XDG_DATA_HOME=" + (folder_ + "/data").toStdString(),
                      "XDG_RUNTIME_DIR=" + (folder_ + "/runtime").toStdString(), "VORN_EXIT_ON_INTERNAL_REPORT=1",
                      "ALSA_CONFIG_PATH=" + (folder_ + "/alsa.conf").toStdString()});
    // Only a failed fork shows here. A program that cannot be executed ends with status 127 in the
    // child, and the next wait_until notices it.
    if (program_ <= 0)
        start_errors_ = "the program did not start";
}

Desktop::~Desktop()
{
    // Clients go before their server. Our own connection must be closed while the server still
    // runs, because Xlib ends the whole process when a connection breaks under it.
    end_group(program_);
    end_group(manager_);
    if (display_)
        XCloseDisplay(display_);
    end_group(server_);
}

// Starts a command with its output in a log file in the temporary folder and returns at once with
// the child's pid, or -1 when the fork failed. Entries of env replace inherited variables of the
// same name.
pid_t Desktop::start(const QStringList &command, const QString &log, const std::vector<std::string> &env)
{
    // Everything the child needs is made before the fork.
    std::vector<std::string> args;
    for (const QString &a : command)
        args.push_back(a.toStdString());
    // These pointers lead into the strings of args, which must not be changed or moved before the
    // exec. The same holds for envp and vars below.
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    if (!display_name_.empty())
        system.insert("DISPLAY", QString::fromStdString(display_name_));
    for (const std::string &e : env) {
        // Split at the first equals sign only: "A=b=c" sets A to "b=c".
        const size_t eq = e.find('=');
        system.insert(QString::fromStdString(e.substr(0, eq)), QString::fromStdString(e.substr(eq + 1)));
    }
    std::vector<std::string> vars;
    for (const QString &e : system.toStringList())
        vars.push_back(e.toStdString());
    std::vector<char *> envp;
    for (std::string &e : vars)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string log_path = (folder_ + "/" + log).toStdString();

    // If another thread holds a lock at the fork, it stays locked in the child for good. The child
    // therefore makes only plain system calls, and nothing that allocates, until exec.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A group of its own, so that what it starts ends with it.
        ::setpgid(0, 0);
        // Truncating means that tool.log holds the output of the last tool alone, which is what
        // run_tool prints on failure.
        const int out = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // The child makes itself a group leader, so this pid is also the group number that end_group
    // signals.
    return pid;
}

// Blocks until the tool has ended, so inputs reach the program in the order of the calls. True
// only for exit status 0.
bool Desktop::run_tool(const QStringList &command)
{
    const pid_t pid = start(command, "tool.log");
    if (pid <= 0)
        return false;
    // A tool with --sync waits for the server to show what it did, which a
    // busy machine may delay by many seconds: the deadline only catches a
    // tool that hangs. Why it failed goes to the test's output.
    int status = 0;
    // 3000 looks, 20 ms apart, make the 60 s named in the message below.
    for (int i = 0; i < 3000; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (!ok)
                std::fprintf(stderr, "%s failed (status %d): %s\n", qPrintable(command.join(' ')), status,
                             qPrintable(log_text("tool.log")));
            return ok;
        }
        QThread::msleep(20);
    }
    // A tool that hangs is ended with its group, so that it sends no late input into a following
    // step.
    end_group(pid);
    std::fprintf(stderr, "%s did not end within 60 s: %s\n", qPrintable(command.join(' ')),
                 qPrintable(log_text("tool.log")));
    return false;
}

QString Desktop::log_text(const QString &name) const
{
    QFile f(folder_ + "/" + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString Desktop::errors() const { return start_errors_ + "\n--- program output:\n" + log_text("program.log"); }

// The log is searched from its beginning each time, so a report once written counts for the rest
// of the run.
bool Desktop::internal_report_seen() const { return log_text("program.log").contains("vorn: internal report"); }

// The condition is tried before the clock is looked at, so a state that already holds costs no
// sleep. The limit is checked only between tries: a condition that takes pictures can overrun it
// by its own length.
bool Desktop::wait_until(const std::function<bool()> &done, int timeout_ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // A program that ended will not bring the state.
        if (program_ > 0 && ::waitpid(program_, nullptr, WNOHANG) == program_) {
            // The wait has reaped the process and its pid may be used again, so it is forgotten;
            // the destructor's end_group then passes over it.
            program_ = 0;
            start_errors_ += "the program ended";
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

// Answers the topmost message with its default button. False can simply mean that none came within
// the time, which callers use to drain messages until no more appear.
bool Desktop::answer_alert(int timeout_ms)
{
    Window alert = 0;
    if (!wait_until([&] { return (alert = window_titled("Vorn")) != 0 || (alert = window_titled("Alert")) != 0; },
                    timeout_ms))
        return false;
    // Return goes to whichever window has the keys, so the alert must be active first. The wait is
    // for this one window to go, since another alert may follow under the same title.
    return wait_for_keys(alert) && keys("Return") && wait_until([&] { return !viewable(alert); }, 30000);
}

bool Desktop::wait_for_keys(Window w, int timeout_ms)
{
    // A window of 0, as the lookups give when they find nothing, fails at once instead of waiting
    // out the time.
    return w && wait_until([&] { return active() == w; }, timeout_ms);
}

// The window manager lists windows from bottom to top, so callers that want the topmost walk the
// list from its end.
std::vector<Window> Desktop::stacking() const
{
    std::vector<Window> out;
    for (unsigned long w : property_longs(display_, DefaultRootWindow(display_), "_NET_CLIENT_LIST_STACKING", XA_WINDOW))
        out.push_back(Window(w));
    return out;
}

Window Desktop::active() const
{
    auto w = property_longs(display_, DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return w.empty() ? 0 : Window(w[0]);
}

Window Desktop::frame() const
{
    // A message can carry "Vorn" in its title as well; the transient hint that dialogs set tells
    // it from the main window.
    for (Window w : stacking())
        if (!transient_for(w) && title(w).startsWith("Vorn"))
            return w;
    return 0;
}

// The title need only contain the text, and the topmost match wins. The main window is left out,
// otherwise a search for "Vorn" could find it in place of an alert.
Window Desktop::window_titled(const QString &text) const
{
    const Window main = frame();
    std::vector<Window> windows = stacking();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (*it != main && viewable(*it) && title(*it).contains(text))
            return *it;
    return 0;
}

Window Desktop::transient_for(Window w) const
{
    Window owner = 0;
    return XGetTransientForHint(display_, w, &owner) ? owner : 0;
}

// Only the UTF-8 title is read, up to 4096 bytes (1024 units of four). A window without one gives
// an empty string.
QString Desktop::title(Window w) const
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QString out;
    if (XGetWindowProperty(display_, w, XInternAtom(display_, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display_, "UTF8_STRING", False), &actual, &format, &count, &after,
                           &data) == Success &&
        data && format == 8)
        out = QString::fromUtf8(reinterpret_cast<char *>(data), int(count));
    if (data)
        XFree(data);
    return out;
}

std::vector<unsigned long> Desktop::values(Window w, const char *property) const
{
    return property_longs(display_, w, property, AnyPropertyType);
}

std::vector<std::string> Desktop::atoms(Window w, const char *property) const
{
    std::vector<std::string> out;
    for (unsigned long a : property_longs(display_, w, property, XA_ATOM)) {
        char *name = XGetAtomName(display_, Atom(a));
        if (name) {
            out.emplace_back(name);
            XFree(name);
        }
    }
    return out;
}

// Viewable means mapped along with all its ancestors. The request fails for a destroyed window, so
// a dialog counts as gone whether the program hid it or destroyed it.
bool Desktop::viewable(Window w) const
{
    XWindowAttributes a{};
    return XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
}

// The window manager puts a window inside a frame of its own, so the position is translated to the
// root. Content of 400x300 at (105, 130) with extents 5, 5, 25, 5 gives a rectangle at (100, 105)
// of 410x330.
QRect Desktop::outer_rect(Window w) const
{
    XWindowAttributes a{};
    int x = 0, y = 0;
    Window child = 0;
    if (!XGetWindowAttributes(display_, w, &a) ||
        !XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
        return {};
    // left, right, top, bottom
    auto extents = property_longs(display_, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // A window without the property counts as undecorated; the padding also keeps the four indexes
    // below valid.
    extents.resize(4, 0);
    return QRect(x - int(extents[0]), y - int(extents[2]), a.width + int(extents[0] + extents[1]),
                 a.height + int(extents[2] + extents[3]));
}

QRect Desktop::screen_rect() const
{
    return QRect(0, 0, DisplayWidth(display_, DefaultScreen(display_)),
                 DisplayHeight(display_, DefaultScreen(display_)));
}

// A later place in the list means higher on the screen. False also when either window is not
// listed.
bool Desktop::above(Window a, Window b) const
{
    std::vector<Window> order = stacking();
    auto ia = std::find(order.begin(), order.end(), a), ib = std::find(order.begin(), order.end(), b);
    return ia != order.end() && ib != order.end() && ia > ib;
}

// Stricter than answer_alert: it also waits until no other window titled "Vorn" is left and the
// main window has the keys.
bool Desktop::pass_start_alert()
{
    Window alert = 0;
    return wait_until([&] { return (alert = window_titled("Vorn")) != 0; }) && wait_for_keys(alert) &&
           keys("Return") && wait_until([&] { return !window_titled("Vorn") && active() == frame(); });
}

// The position counts from the window's content, without its decoration. A held key goes down and
// up in the same xdotool run as the click, with pauses so that the program sees it down
// throughout.
bool Desktop::click(Window w, int x, int y, int count, const QString &held)
{
    QStringList command{"xdotool", "mousemove", "--sync", "--window", QString::number(w), QString::number(x),
                        QString::number(y)};
    if (!held.isEmpty())
        command << "keydown" << held << "sleep" << "0.2";
    command << "click" << "--repeat" << QString::number(count) << "1";
    if (!held.isEmpty())
        command << "sleep" << "0.2" << "keyup" << held;
    return run_tool(command);
}

// Blanks separate the strokes: "alt+f r Return" is three of them, one after the other.
bool Desktop::keys(const QString &keys)
{
    // As a person types: a menu opened by one key is up before the next.
    return run_tool(QStringList{"xdotool", "key", "--delay", "250"} + keys.split(' '));
}

bool Desktop::type(const QString &text)
{
    return run_tool({"xdotool", "type", "--delay", "40", text});
}

// The keys go down in the order given and stay down together for the whole time, so a modifier
// belongs first.
bool Desktop::hold(const QString &keys, double seconds)
{
    QStringList command{"xdotool"};
    const QStringList each = keys.split(' ');
    for (const QString &k : each)
        command << "keydown" << k;
    command << "sleep" << QString::number(seconds);
    for (const QString &k : each)
        command << "keyup" << k;
    return run_tool(command);
}

bool Desktop::set_key_repeat(int delay_ms, int per_second)
{
    XKeyboardControl control{};
    control.auto_repeat_mode = AutoRepeatModeOn;
    XChangeKeyboardControl(display_, KBAutoRepeatMode, &control);
    // The server wants the interval in milliseconds: 25 per second gives 40, and 30 gives 33 by
    // whole division. per_second must lie between 1 and 1000, as 0 would divide by zero and more
    // would give an interval of 0.
    const bool set = XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, unsigned(delay_ms), unsigned(1000 / per_second));
    XSync(display_, False);
    XKeyboardState state{};
    XGetKeyboardControl(display_, &state);
    return set && state.global_auto_repeat == AutoRepeatModeOn;
}

bool Desktop::drag(Window w, QPoint from, QPoint to, const QString &held)
{
    // In steps, with pauses, as a hand moves: the program follows the
    // button while it is down.
    const QString window = QString::number(w);
    QStringList command{"xdotool", "mousemove", "--sync", "--window", window, QString::number(from.x()),
                        QString::number(from.y())};
    if (!held.isEmpty())
        command << "keydown" << held;
    command << "sleep" << "0.3" << "mousedown" << "1";
    for (int step = 1; step <= 8; ++step) {
        // Each step is reckoned from the start, so rounding does not add up: over 150 pixels the
        // first lands at 19 (18.75 rounded) and the eighth exactly on the target.
        const QPoint at = from + (to - from) * step / 8;
        command << "sleep" << "0.1" << "mousemove" << "--sync" << "--window" << window << QString::number(at.x())
                << QString::number(at.y());
    }
    // The button comes up before the held key, so the program still sees the modifier at the
    // release.
    command << "sleep" << "0.3" << "mouseup" << "1";
    if (!held.isEmpty())
        command << "keyup" << held;
    return run_tool(command);
}

// Subtracted from a point in a decorated picture, this gives the point to click: with extents 5,
// 5, 25, 5 the pixel (105, 125) becomes (100, 100). It holds while the window's top left corner is
// on the screen, where screenshot() cuts its pictures.
QPoint Desktop::content_offset(Window w) const
{
    auto extents = property_longs(display_, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    extents.resize(4, 0);
    return QPoint(int(extents[0]), int(extents[2]));
}

// Sent without --sync: true means that the request went out, not that the window already has its
// new size.
bool Desktop::resize(Window w, int width, int height)
{
    return run_tool({"xdotool", "windowsize", QString::number(w), QString::number(width), QString::number(height)});
}

// The picture is cut from the root window, so whatever covers the window is in it too. Each call
// also saves it under the artifact's name, and a polling loop thus leaves its last look on disk.
QImage Desktop::screenshot(Window w, const QString &artifact, bool decorated) const
{
    QRect r = outer_rect(w);
    if (!decorated) {
        auto extents = values(w, "_NET_FRAME_EXTENTS");
        extents.resize(4, 0);
        r.adjust(int(extents[0]), int(extents[2]), -int(extents[1]), -int(extents[3]));
    }
    // XGetImage fails for a rectangle that reaches beyond the screen.
    r = r.intersected(screen_rect());
    if (r.isEmpty())
        return {};
    XImage *image = XGetImage(display_, DefaultRootWindow(display_), r.x(), r.y(), unsigned(r.width()),
                              unsigned(r.height()), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage out(r.size(), QImage::Format_RGB32);
    // At the depth of 24 that Xvfb is started with, a pixel is 0xRRGGBB. The fixed top byte makes
    // it opaque, so comparing two pixels compares their colours alone.
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            out.setPixel(x, y, uint(XGetPixel(image, x, y)) | 0xFF000000u);
    XDestroyImage(image);
    out.save(qEnvironmentVariable("VORN_TEST_OUTPUT", QDir::tempPath()) + "/" + artifact + ".png");
    return out;
}

Window dialog_of(const Desktop &desktop)
{
    const std::vector<Window> stack = desktop.stacking();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (*it != desktop.frame() && !desktop.title(*it).contains("Piano") &&
            !desktop.title(*it).contains("Annotation") && desktop.viewable(*it))
            return *it;
    return 0;
}

QString source_file(const char *path) { return qEnvironmentVariable("VORN_SOURCE_DIR") + "/" + path; }

QString example_piece() { return source_file("examples/example.vrn"); }

// A row counts when over a quarter of the picture's width is dark, which a staff line reaches and
// a line of text normally does not.
std::vector<int> long_dark_rows(const QImage &image)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
        if (dark > image.width() / 4)
            rows.push_back(y);
    }
    return rows;
}

// Looks for five rows with even gaps of 4 to 24 pixels, each within one pixel of the first gap.
// Rows 30, 100, 110, 120, 131, 140 give {100, 140}: the gap of 70 after 30 is too wide, then 10,
// 10, 11 and 9 fit. A line two rows thick gives a gap of 1 and fits nothing. Without a staff the
// result is {0, 0}.
std::pair<int, int> first_staff(const std::vector<int> &rows)
{
    for (size_t i = 0; i + 4 < rows.size(); ++i) {
        const int gap = rows[i + 1] - rows[i];
        bool even = gap >= 4 && gap <= 24;
        for (size_t j = 1; even && j < 4; ++j)
            even = std::abs(rows[i + j + 1] - rows[i + j] - gap) <= 1;
        if (even)
            return {rows[i], rows[i + 4]};
    }
    return {0, 0};
}

FirstMeasure first_measure(const QImage &page)
{
    FirstMeasure m;
    m.staff = first_staff(long_dark_rows(page));
    if (m.staff.second <= 0)
        return m;
    const int space = m.space();
    int left = 0;
    while (left < page.width() && qGray(page.pixel(left, m.staff.first)) >= 128)
        ++left;
    // The scan runs one space below the staff, where only what reaches out of it is dark, and
    // starts well right of the staff's end to pass what stands there.
    for (int x = left + 3 * space + 10; x < page.width() && !m.note; ++x)
        if (qGray(page.pixel(x, m.staff.second + space)) < 128)
            m.note = x;
    // A bar line is the first column dark from the top line to the bottom one; a stem that covers
    // only part of the staff is passed over. Without a note the search does not run.
    for (int x = m.note + space; m.note && x < page.width() && !m.bar; ++x) {
        bool dark = true;
        for (int y = m.staff.first; y <= m.staff.second && dark; ++y)
            dark = qGray(page.pixel(x, y)) < 128;
        if (dark)
            m.bar = x;
    }
    return m;
}

// A border of two pixels is left out, so that the box's own edge does not count: a box of 20 by 30
// is read as 16 by 26. Pixels outside the picture count as not dark.
int dark_inside(const QImage &image, const QRect &box)
{
    int dark = 0;
    for (int y = box.top() + 2; y < box.bottom() - 1; ++y)
        for (int x = box.left() + 2; x < box.right() - 1; ++x)
            dark += image.valid(x, y) && qGray(image.pixel(x, y)) < 100;
    return dark;
}

const QRect quarter_box(238, 31, 20, 30);

bool select_first_measure(Desktop &desktop, Window frame, Window piano, FirstMeasure &m, std::string &why)
{
    if (!desktop.wait_until([&] {
            m = first_measure(desktop.screenshot(frame, "scenario_first_measure", false));
            return m.bar > 0;
        })) {
        why = "no staff with a measure on the screen";
        return false;
    }
    const int space = m.space();
    // The picture was taken without decoration, so its pixels serve as drag positions as they are.
    // The drag ends one space short of the bar line and reaches four spaces above and below the
    // staff.
    const QPoint from(m.note - 2 * space, m.staff.first - 4 * space), to(m.bar - space, m.staff.second + 4 * space);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!desktop.drag(frame, from, to, ""))
            break;
        // The selection is read from the piano window, not from the page: it counts as made once
        // at most four dark pixels are left in quarter_box. A drag without effect within 30 s is
        // made again, up to three in all.
        if (desktop.wait_until(
                [&] { return dark_inside(desktop.screenshot(piano, "scenario_first_measure_selected", false),
                                         quarter_box) <= 4; },
                30000))
            return true;
    }
    why = "the drag selected nothing: the value buttons stay usable";
    return false;
}

int differing_pixels(const QImage &a, const QImage &b, const QRect &area, int dy)
{
    // Row y of a is compared with row y + dy of b, so b's rectangle is moved back by dy to keep
    // both inside. With two pictures 100 high and dy 10, rows 0 to 89 are compared. Parts that
    // only one picture has do not count.
    const QRect r = area.intersected(a.rect()).intersected(b.rect().translated(0, -dy));
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y + dy);
    return count;
}

// The menu bar's titles right of File and Edit drawn black, as they are
// once the piece is laid out and takes commands.
bool menus_enabled(const QImage &frame)
{
    // The rows and columns are those of a picture with the title bar on it. Grey titles are
    // lighter than the limit of 80 and add nothing, and an empty picture gives false.
    int dark = 0;
    for (int y = 20; y <= 36 && y < frame.height(); ++y)
        for (int x = 80; x < 420 && x < frame.width(); ++x)
            dark += qGray(frame.pixel(x, y)) < 80;
    return dark > 300;
}

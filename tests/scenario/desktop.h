#pragma once
// A desktop of one's own for a scenario: a virtual X server on a free
// display, the openbox window manager on it and the real program on a
// piece, driven with real X input (xdotool) and looked at through the X
// server itself (the window manager's stacking list, the active window,
// transient owners, geometry, screenshots). Everything started is ended
// when the desktop goes, also after a failed check.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class QTemporaryDir;
struct _XDisplay;

// An X window id (Xlib itself stays out of the scenarios: its macros clash
// with the toolkit's names).
using Window = unsigned long;

class Desktop {
public:
    // Starts the server, the window manager and the program with these
    // arguments; ok() tells whether all three came up (why not in errors()).
    explicit Desktop(const QStringList &program_args);
    ~Desktop();
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    bool ok() const { return display_ != nullptr && program_ > 0; }
    // The program's home folder, its own for the scenario.
    QString home() const { return folder_; }
    // What went wrong while starting, and the program's error output so far.
    QString errors() const;
    // The program's error output holds a report of an internal or fatal
    // error (the program prints it and ends, see main.cpp).
    bool internal_report_seen() const;

    // Answers the message or question the program shows (a window titled
    // "Vorn", or "Alert" for a question asked while a piece is open) with
    // Return, once it has the keys; false when none came.
    bool answer_alert(int timeout_ms = 120000);

    // Polls until done() holds; the limit only ends a wait whose state never
    // comes, however busy the machine.
    bool wait_until(const std::function<bool()> &done, int timeout_ms = 120000);
    // Waits until the window manager has given the window the keys: a
    // window is mapped before it is focused, and keys sent in between reach
    // the window that had them.
    bool wait_for_keys(Window w, int timeout_ms = 30000);
    // Answers the alert that a start without MIDI input shows, and waits
    // until it has gone and the frame is active.
    bool pass_start_alert();

    // The program's managed windows, bottom to top, as the window manager
    // stacks them.
    std::vector<Window> stacking() const;
    Window active() const;
    // The program's frame: its managed window that belongs to no other.
    Window frame() const;
    // The topmost managed window other than the frame whose title holds
    // the text (any such window for an empty text); 0 when there is none.
    Window window_titled(const QString &text) const;
    Window transient_for(Window w) const;
    QString title(Window w) const;
    // A window's property of 32-bit values, whatever its type.
    std::vector<unsigned long> values(Window w, const char *property) const;
    // The names of the atoms in a window's ATOM-list property.
    std::vector<std::string> atoms(Window w, const char *property) const;
    bool viewable(Window w) const;
    // The window's outer rectangle on the screen, the window manager's
    // decoration included.
    QRect outer_rect(Window w) const;
    QRect screen_rect() const;
    // Whether a is stacked above b.
    bool above(Window a, Window b) const;

    // Real input through the X server, as a user gives it.
    // A click with the modifier keys held ("alt"), when any.
    bool click(Window w, int x, int y, int count = 1, const QString &held = {});
    bool keys(const QString &keys);
    // Text typed into the field that has the keys.
    bool type(const QString &text);
    // Keys pressed one after another and held together for a while, then
    // let go in the same order ("h k"): a chord played by hand.
    bool hold(const QString &keys, double seconds);
    // The server's key repeat: a held key repeats after delay_ms, per_second
    // times a second, as a desktop's keyboard settings make it.
    bool set_key_repeat(int delay_ms, int per_second);
    // A drag with the first button from one point of the window to
    // another, with the modifier keys held ("ctrl+alt+shift", or none: "").
    bool drag(Window w, QPoint from, QPoint to, const QString &held);
    // Where the window's own (0, 0) lies in its screenshot: the window
    // manager's left and top decoration.
    QPoint content_offset(Window w) const;
    bool resize(Window w, int width, int height);

    // A window as the screen shows it, with the window manager's decoration
    // or without (its content alone); kept as a test artifact.
    QImage screenshot(Window w, const QString &artifact, bool decorated = true) const;

private:
    pid_t start(const QStringList &command, const QString &log, const std::vector<std::string> &env = {});
    bool run_tool(const QStringList &command);
    QString log_text(const QString &name) const;

    // Logs, and the program's settings and runtime files.
    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_;
    std::string display_name_;
    _XDisplay *display_ = nullptr;
    pid_t server_ = 0, manager_ = 0, program_ = 0;
    QString start_errors_;
};

// The window a dialog opened in: the topmost window other than the frame
// and the palette.
Window dialog_of(const Desktop &desktop);
// A file of the source tree, by its path from the top.
QString source_file(const char *path);
// The example piece of the source tree.
QString example_piece();
// The menu bar's titles right of File and Edit drawn black, in a picture
// of the frame with its decoration: the piece is laid out and takes
// commands.
bool menus_enabled(const QImage &frame);
// Rows of a screenshot dark over more than a quarter of its width: staff
// lines and page edges.
std::vector<int> long_dark_rows(const QImage &image);
// The first staff among such rows: five at one spacing. Its top and bottom
// line, or an empty pair.
std::pair<int, int> first_staff(const std::vector<int> &rows);
// The first measure of the first staff: the staff's top and bottom line,
// the first note's column (on the ledger line below the staff, right of
// the clef and time signature) and the bar line that ends the measure (a
// column dark from the top line to the bottom one); bar 0 when not found.
struct FirstMeasure {
    std::pair<int, int> staff;
    int note = 0, bar = 0;
    int space() const { return (staff.second - staff.first) / 4; }
};
FirstMeasure first_measure(const QImage &page);
// The example's first measure dragged across until the piano window shows
// its notes selected (the value buttons empty boxes, duration edits being
// off): a drag the program was too busy to follow selects nothing, and the
// user drags again. False, with the reason, when the measure never showed
// or the drags selected nothing.
bool select_first_measure(Desktop &desktop, Window frame, Window piano, FirstMeasure &m, std::string &why);
// The piano window's quarter-note button.
extern const QRect quarter_box;
// Dark pixels strictly inside a box: a button's label, or an inverted
// box; none in an empty box.
int dark_inside(const QImage &image, const QRect &box);
// Pixels of a within an area that differ from those of b there, or from
// those of b that lie lower by dy.
int differing_pixels(const QImage &a, const QImage &b, const QRect &area, int dy = 0);

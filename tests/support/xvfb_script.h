#pragma once
// What a child script under the virtual X server does as a user would:
// steps run one a timer tick, input posted to the program's own windows,
// menus opened from the bar, screenshots and a results file for the parent;
// and, in the parent, keeping the child's pictures as test artifacts.
#include <QEvent>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "model/pool.h"

class DialogDriver;
class QImage;
class QMenu;
class QWidget;

// The program shows its music window with the first page formatted.
bool program_shown();

// The nth placed note (not a rest) of voice 0 on the shown page.
Node placed_note(int nth);

// A button press or release posted to a widget, at a point of its own.
void post_button(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButtons held,
                 Qt::KeyboardModifiers keys = Qt::NoModifier);
// A press and release at a point of the widget.
void click_at(QWidget *w, QPoint local, Qt::KeyboardModifiers keys = Qt::NoModifier);
// A point of the page (page units) in music window coordinates.
QPoint window_point(int32_t page_x, int32_t page_y);
// A click on the note where a user aims at it, just inside its head.
void click_on(Node note, Qt::KeyboardModifiers keys = Qt::NoModifier);
// A note's box on the screen.
QRect screen_box(Node note);

// A menu of the bar (STEM_MENU and the like); opening it clicks its title;
// choosing clicks item (counted from 1) of the open menu: false when the
// menu is not open yet or has no such item.
QMenu *menu_of(int16_t menu);
void open_menu(int16_t menu);
bool choose_item(int16_t menu, int item);
// The item's label as shown, without its key and mnemonic marks, and
// whether it can be chosen.
QString item_label(int16_t menu, int item);
bool item_enabled(int16_t menu, int item);

// The whole screen, saved as a picture, after every window has shown what
// the program drew.
void grab_screen(const QString &path);

// A rectangle as the "x y width height" of a results line, and back (an
// empty one for text of another shape).
QString rect_text(const QRect &r);
QRect rect_from_text(const QString &text);
// Of the pixels in the box (clipped to the pictures): the dark ones, and
// those whose shade changed between two pictures.
int dark_pixels(const QImage &shot, const QRect &box);
int changed_pixels(const QImage &before, const QImage &after, const QRect &box);

// A child script's steps, run from a 100 ms timer inside the program's
// event loop (and inside the loops of drags and dialogs, never inside an
// operation's interrupt poll). A step is run on
// each tick until it returns true; `pause` ticks then pass before the next
// step. After the last step the results are written and the child ends
// with 0; a step that waits past the tick limit (counted from the step
// before) ends it with 5.
class ScriptSteps {
public:
    // out: the folder the parent reads; the child writes results there.
    explicit ScriptSteps(QString out, int tick_limit = 600);
    ScriptSteps &step(std::function<bool()> run, int pause = 0);
    // Steps of a drag in the music window with the button held from *from
    // to *to (music window points that an earlier step sets), the pointer
    // moving there in two halves; the reformat is marked at the release.
    ScriptSteps &drag(const QPoint *from, const QPoint *to, Qt::KeyboardModifiers keys = Qt::NoModifier);
    // Steps that open the menu from the bar and click its item once it
    // shows; `chosen` runs as the click is sent (the menu still open).
    ScriptSteps &choose(int16_t menu, int16_t item, std::function<void()> chosen = {});
    // File > New from the menu bar, the example's window let go and the
    // New Piece form answered by `fill`; the steps go on once the new
    // piece is shown.
    ScriptSteps &file_new(std::function<void(DialogDriver &)> fill);
    // The steps start with the program; returns when the program quit.
    void run_on_example();
    void start();

    // "key value" lines of the results file.
    void note(const char *key, const QString &value);
    // The screen as out/name; a text file as out/name.
    void grab(const char *name) const;
    void save(const char *name, const QString &text) const;
    [[noreturn]] void finish();

    // Reformat: mark before a command; reformatted() once the event loop
    // has passed a few times since and the page is fully formatted.
    void mark_reformat();
    bool reformatted() const;

    const QString out;
    int stage() const { return int(next_step); }

private:
    void tick();
    struct Step {
        std::function<bool()> run;
        int pause;
    };
    std::vector<Step> steps;
    size_t next_step = 0;
    int ticks = 0, tick_limit, wait = 0;
    uint64_t passes_at_mark = 0;
    QString results;
};

// In the parent: copies a file the child wrote to the kept test output
// (VORN_TEST_OUTPUT) under the name kept; the files out/name as
// prefix + name.
void keep_child_file(const QString &path, const QString &kept);
void keep_child_files(const QString &out, const QString &prefix, std::initializer_list<const char *> names);

#include "support/xvfb_script.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "editing/editing_services.h"
#include "editing/nearest.h"
#include "engine/engine_services.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_items.h"
#include "shell/startup.h"
#include "toolbox/event_input.h"
#include "toolbox/globals.h"

#include "support/dialog_driver.h"
#include "support/xvfb_child.h"

bool program_shown() { return MusicWindow && voice_count > 0 && !PARTIALLY_FORMATTED && event_loop_passes > 3; }

Node placed_note(int nth)
{
    for (Node n = page_start[0] ? next(page_start[0]) : NIL; n; n = next(n)) {
        if (kind(n) == ENDSYST && xendpage(n))
            break;
        if (kind(n) == NOTE && !xrest(n) && is_placed_note(n) && nth-- == 0)
            return n;
    }
    return NIL;
}

void post_button(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButtons held, Qt::KeyboardModifiers keys)
{
    QCoreApplication::postEvent(w, new QMouseEvent(type, local, w->mapToGlobal(local), Qt::LeftButton, held, keys));
}

void click_at(QWidget *w, QPoint local, Qt::KeyboardModifiers keys)
{
    post_button(w, QEvent::MouseButtonPress, local, Qt::LeftButton, keys);
    post_button(w, QEvent::MouseButtonRelease, local, Qt::NoButton, keys);
}

QPoint window_point(int32_t page_x, int32_t page_y)
{
    int32_t h, v;
    page_to_window(page_x, page_y, &h, &v);
    return QPoint(h, v);
}

void click_on(Node note, Qt::KeyboardModifiers keys)
{
    Node d = ntdata_of(note);
    click_at(MusicWindow->hwnd, window_point(xscrhdx(d) + 30, xscrhdy(d) + 30), keys);
}

QRect screen_box(Node note)
{
    Rect r;
    OrlanRect(note, &r);
    const QPoint at = MusicWindow->hwnd->mapToGlobal(QPoint(r.left + page_origin.h, r.top + page_origin.v));
    return QRect(at, QSize(r.right - r.left, r.bottom - r.top));
}

QMenu *menu_of(int16_t menu) { return (*menu_handles[menu])->hMenu; }

void open_menu(int16_t menu)
{
    QMenuBar *bar = G->hMenuBar;
    click_at(bar, bar->actionGeometry(menu_of(menu)->menuAction()).center());
}

bool choose_item(int16_t menu, int item)
{
    QMenu *m = menu_of(menu);
    QAction *a = m->actions().value(item - 1);
    if (!m->isVisible() || !a)
        return false;
    click_at(m, m->actionGeometry(a).center());
    return true;
}

QString item_label(int16_t menu, int item)
{
    QAction *a = menu_of(menu)->actions().value(item - 1);
    return a ? a->text().remove('&').section('\t', 0, 0) : QString();
}

bool item_enabled(int16_t menu, int item)
{
    QAction *a = menu_of(menu)->actions().value(item - 1);
    return a && a->isEnabled();
}

void grab_screen(const QString &path)
{
    // What the program has drawn reaches the screen first: the windows'
    // pending updates are painted and sent now, on the connection the grab
    // then reads the screen through, so the server has them before it.
    QCoreApplication::sendPostedEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->repaint();
    QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(path);
}

QString rect_text(const QRect &r) { return QString("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

QRect rect_from_text(const QString &text)
{
    const QStringList n = text.split(' ');
    return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
}

int dark_pixels(const QImage &shot, const QRect &box)
{
    int dark = 0;
    const QRect area = box.intersected(shot.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 128;
    return dark;
}

int changed_pixels(const QImage &before, const QImage &after, const QRect &box)
{
    int changed = 0;
    const QRect area = box.intersected(before.rect()).intersected(after.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            changed += qGray(before.pixel(x, y)) != qGray(after.pixel(x, y));
    return changed;
}

ScriptSteps::ScriptSteps(QString out_folder, int limit) : out(std::move(out_folder)), tick_limit(limit) {}

ScriptSteps &ScriptSteps::step(std::function<bool()> run, int pause)
{
    steps.push_back({std::move(run), pause});
    return *this;
}

ScriptSteps &ScriptSteps::drag(const QPoint *from, const QPoint *to, Qt::KeyboardModifiers keys)
{
    auto move = [](QPoint at) {
        QCursor::setPos(MusicWindow->hwnd->mapToGlobal(at));
        return true;
    };
    step([=] { return move(*from); }, 2);
    step([=] {
        post_button(MusicWindow->hwnd, QEvent::MouseButtonPress, *from, Qt::LeftButton, keys);
        return true;
    }, 2);
    step([=] { return move((*from + *to) / 2); }, 2);
    step([=] { return move(*to); }, 2);
    return step([this, to, keys] {
        post_button(MusicWindow->hwnd, QEvent::MouseButtonRelease, *to, Qt::NoButton, keys);
        mark_reformat();
        return true;
    }, 3);
}

ScriptSteps &ScriptSteps::choose(int16_t menu, int16_t item, std::function<void()> chosen)
{
    step([menu] {
        open_menu(menu);
        return true;
    }, 3);
    // A click on the bar that came while the program was busy (a window
    // still being shown, focus moving) may open nothing: a user clicks
    // the menu again.
    auto waited = std::make_shared<int>(0);
    return step([=] {
        if (!choose_item(menu, item)) {
            if (++*waited % 20 == 0 && !menu_of(menu)->isVisible())
                open_menu(menu);
            return false;
        }
        if (chosen)
            chosen();
        return true;
    }, 3);
}

namespace {
// "Close 'example.vrn' window?": Yes, the new piece takes its place.
AlertAnswer close_the_example(const AlertView &) { return {1, false}; }
} // namespace

ScriptSteps &ScriptSteps::file_new(std::function<void(DialogDriver &)> fill)
{
    step([fill] {
        alert_hook = close_the_example;
        fill(*new DialogDriver);
        return true;
    });
    choose(FILE_MENU, file_item::NEW);
    return step([] { return program_shown() && std::strcmp(document_spec.name, "New Piece") == 0; }, 8);
}

void ScriptSteps::start()
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [this] { tick(); });
    timer->start(100);
}

void ScriptSteps::run_on_example()
{
    start();
    run_example_program();
}

void ScriptSteps::tick()
{
    if (++ticks > tick_limit) {
        std::fprintf(stderr, "the script stalled at step %d; its results so far:\n%s", stage(),
                     results.toUtf8().constData());
        grab("stalled.png");
        std::_Exit(5);
    }
    // A long operation's interrupt poll lets this timer run in the middle
    // of its work (a format half done): a step would read a piece no user
    // ever sees, and input it posts waits anyway. Steps run between pieces
    // of work, as a user's next action does.
    if (poll_running)
        return;
    if (wait > 0) {
        --wait;
        return;
    }
    if (next_step >= steps.size())
        finish();
    // A step may start a drag or a dialog whose own loop runs further
    // ticks: it counts as done before it runs.
    Step &s = steps[next_step];
    ++next_step;
    if (!s.run()) {
        --next_step;
        return;
    }
    // The limit is on one step's wait: a busy machine slows the whole
    // script, a stall stops one step.
    ticks = 0;
    wait = s.pause;
}

void ScriptSteps::note(const char *key, const QString &value) { results += QString(key) + " " + value + "\n"; }

void ScriptSteps::grab(const char *name) const { grab_screen(out + "/" + name); }

void ScriptSteps::save(const char *name, const QString &text) const
{
    QFile f(out + "/" + name);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
}

void ScriptSteps::finish()
{
    save("results", results);
    std::_Exit(0);
}

void ScriptSteps::mark_reformat() { passes_at_mark = event_loop_passes; }

bool ScriptSteps::reformatted() const { return !PARTIALLY_FORMATTED && event_loop_passes >= passes_at_mark + 3; }

void keep_child_file(const QString &path, const QString &kept)
{
    QDir keep(qEnvironmentVariable("VORN_TEST_OUTPUT"));
    keep.mkpath(".");
    QFile::remove(keep.filePath(kept));
    QFile::copy(path, keep.filePath(kept));
}

void keep_child_files(const QString &out, const QString &prefix, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        keep_child_file(QDir(out).filePath(name), prefix + name);
}

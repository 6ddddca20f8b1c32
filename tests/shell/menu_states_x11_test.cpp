// The program under a virtual X server, used as a new user would: two
// notes of the example piece selected with a click and a Shift-click, the
// Edit menu opened from the bar; then one note clicked, the Note menu
// opened. Each open menu shows the items its state allows (kept as
// menus_range_edit.png and menus_point_note.png).
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

#include "editing/editing_services.h"
#include "editing/nearest.h"
#include "engine/engine_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/shell_services.h"
#include "support/xvfb_child.h"
#include "toolbox/globals.h"

namespace {

// The nth placed note (not a rest) of voice 0 on the shown page.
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

void click_at(QWidget *w, const QPoint &local, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    const QPoint global = w->mapToGlobal(local);
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, keys));
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, keys));
}

void click_on(Node note, Qt::KeyboardModifiers keys)
{
    Node d = ntdata_of(note);
    int32_t h, v;
    page_to_window(xscrhdx(d) + 30, xscrhdy(d) + 30, &h, &v);
    click_at(MusicWindow->hwnd, QPoint(h, v), keys);
}

QMenu *menu_of(int16_t menu) { return (*menu_handles[menu])->hMenu; }

void open_menu(int16_t menu)
{
    QMenuBar *bar = G->hMenuBar;
    click_at(bar, bar->actionGeometry(menu_of(menu)->menuAction()).center());
}

// "item enabled" for each item asked, as the open menu shows it.
QString states_of(int16_t menu, std::initializer_list<int> items)
{
    QString s;
    for (int item : items) {
        QAction *a = menu_of(menu)->actions().value(item - 1);
        s += QString("%1:%2 ").arg(item).arg(a && a->isEnabled() ? 1 : 0);
    }
    return s.trimmed();
}

} // namespace

VORN_CHILD_SCRIPT(menu_states_child)
{
    const QString out = QString::fromUtf8(qgetenv("VORN_TEST_MENU_STATES"));
    prepare_child_program("vorn-menu-states-test-");
    auto *results = new QString;
    auto *watch = new QTimer;
    auto *ticks = new int(0), *stage = new int(0), *wait = new int(0);
    auto grab = [out](const char *name) {
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(out + "/" + name);
    };
    auto note = [results](const char *key, const QString &value) { *results += QString(key) + " " + value + "\n"; };
    // Waits (the stage again on the next tick) until ready.
    auto until = [stage](bool ready) {
        if (!ready)
            --*stage;
        return ready;
    };
    QObject::connect(watch, &QTimer::timeout, [=] {
        if (++*ticks > 600) {
            std::fprintf(stderr, "the script stalled at stage %d\n", *stage);
            std::_Exit(5);
        }
        if (*wait > 0) {
            --*wait;
            return;
        }
        switch ((*stage)++) {
        case 0:
            if (!until(MusicWindow && voice_count > 0 && !PARTIALLY_FORMATTED && event_loop_passes > 3 &&
                       placed_note(1)))
                return;
            QGuiApplication::styleHints()->setCursorFlashTime(0);
            click_on(placed_note(0), Qt::NoModifier);
            *wait = 3;
            return;
        case 1:
            click_on(placed_note(1), Qt::ShiftModifier);
            *wait = 3;
            return;
        case 2:
            if (!until(group_selected != 0))
                return;
            open_menu(EDIT_MENU);
            *wait = 5;
            return;
        case 3:
            if (!until(menu_of(EDIT_MENU)->isVisible()))
                return;
            grab("range_edit.png");
            note("edit_copy", menu_of(EDIT_MENU)->actions().value(4)->text());
            note("edit_range", states_of(EDIT_MENU, {4, 5, 6, 7, 8, 19}));
            menu_of(EDIT_MENU)->close();
            *wait = 3;
            return;
        case 4:
            click_on(placed_note(2), Qt::NoModifier);
            *wait = 3;
            return;
        case 5:
            if (!until(insertion_point && !group_selected))
                return;
            open_menu(NOTE_MENU);
            *wait = 5;
            return;
        case 6: {
            if (!until(menu_of(NOTE_MENU)->isVisible()))
                return;
            grab("point_note.png");
            note("note_point", states_of(NOTE_MENU, {5, 8, 10, 14, 17, 18}));
            QFile f(out + "/results");
            f.open(QIODevice::WriteOnly);
            f.write(results->toUtf8());
            f.close();
            std::_Exit(0);
        }
        default: std::_Exit(6);
        }
    });
    watch->start(100);
    run_example_program();
}

TEST(MenuStatesScript, TheOpenMenusShowWhatTheSelectionAllows)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("menu_states_child", "VORN_TEST_MENU_STATES", work.path(), 90000, &errors), 0)
        << errors.toStdString();

    QDir keep(qEnvironmentVariable("VORN_TEST_OUTPUT"));
    keep.mkpath(".");
    for (const char *name : {"range_edit", "point_note"}) {
        QImage shot(work.filePath(QString(name) + ".png"));
        ASSERT_FALSE(shot.isNull()) << name;
        QFile::remove(keep.filePath(QString("menus_%1.png").arg(name)));
        shot.save(keep.filePath(QString("menus_%1.png").arg(name)));
    }
    auto results = read_child_results(work.filePath("results"));
    // A range of notes: Copy and Clear of music; Paste, Cut, Copy Measures
    // and Options need an insertion point or nothing selected.
    EXPECT_EQ(results["edit_copy"].remove('&').section('\t', 0, 0), "Copy Music");
    EXPECT_EQ(results["edit_range"], "4:0 5:1 6:0 7:1 8:0 19:0");
    // An insertion point on a note: Default Accidentals, Transpose, Chord
    // Drag and Internal Fields; not Hide Rest (no rest) or Tablature String
    // (no tablature).
    EXPECT_EQ(results["note_point"], "5:1 8:1 10:0 14:0 17:1 18:1");
}

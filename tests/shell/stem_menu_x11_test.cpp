// The program under a virtual X server: a user selects two notes of the
// example piece with the mouse (a click and a Shift-click), opens the Stem
// menu from the menu bar and chooses Stem Down. The selected notes get
// their stems down and the page is drawn again. The screens before and
// after are kept as stem_down_before.png, stem_down_selected.png and
// stem_down_after.png.
#include <gtest/gtest.h>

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
#include <map>
#include <string>

#include "editing/editing_services.h"
#include "editing/nearest.h"
#include "engine/engine_services.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "support/xvfb_child.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"

namespace {

// The nth placed note of voice 0 on the shown page drawn with its stem up.
Node stem_up_note(int nth)
{
    for (Node n = page_start[0] ? next(page_start[0]) : NIL; n; n = next(n)) {
        if (kind(n) == ENDSYST && xendpage(n))
            break;
        if (kind(n) == NOTE && !xrest(n) && is_placed_note(n) && xlgval(n) >= 2 && !xnostem(n) &&
            xstmdir(ntdata_of(n)) == 2 && nth-- == 0)
            return n;
    }
    return NIL;
}

// The part of the screen around a note where its stem is drawn, up or down.
QRect stem_area(Node note)
{
    Rect r;
    OrlanRect(note, &r);
    QPoint at = MusicWindow->hwnd->mapToGlobal(QPoint(r.left + page_origin.h, r.top + page_origin.v));
    return QRect(at.x() - 4, at.y() - 40, r.right - r.left + 8, r.bottom - r.top + 80);
}

void click_at(QWidget *w, const QPoint &local, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    const QPoint global = w->mapToGlobal(local);
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, keys));
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, keys));
}

// A press and release on the note, where a user aims at it.
void click_on(Node note, Qt::KeyboardModifiers keys)
{
    Node d = ntdata_of(note);
    int32_t h, v;
    page_to_window(xscrhdx(d) + 30, xscrhdy(d) + 30, &h, &v);
    click_at(MusicWindow->hwnd, QPoint(h, v), keys);
}

QMenu *stem_menu() { return (*menu_handles[STEM_MENU])->hMenu; }

QRect rect_of(const QString &text)
{
    QStringList n = text.split(' ');
    return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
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

} // namespace

VORN_CHILD_SCRIPT(stem_down_child)
{
    const QString out = QString::fromUtf8(qgetenv("VORN_TEST_STEM_SCRIPT"));
    prepare_child_program("vorn-stem-script-test-");
    auto *results = new QString;
    auto *watch = new QTimer;
    auto *ticks = new int(0), *stage = new int(0), *wait = new int(0);
    auto *picked = new Node[2];
    auto grab = [out](const char *name) {
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(out + "/" + name);
    };
    auto note = [results](const char *key, const QString &value) { *results += QString(key) + " " + value + "\n"; };
    auto area = [](Node n) {
        QRect r = stem_area(n);
        return QString("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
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
        if (*stage <= 1) {
            picked[0] = stem_up_note(0);
            picked[1] = stem_up_note(1);
        }
        const Node a = picked[0], b = picked[1];
        switch ((*stage)++) {
        case 0:
            if (!(MusicWindow && voice_count > 0 && !PARTIALLY_FORMATTED && event_loop_passes > 3 && a && b)) {
                --*stage;
                return;
            }
            // No blinking between the pictures.
            QGuiApplication::styleHints()->setCursorFlashTime(0);
            *wait = 3;
            return;
        case 1:
            grab("before.png");
            note("a", area(a));
            note("b", area(b));
            note("dir_before", QString("%1 %2").arg(int(xdir(a))).arg(int(xdir(b))));

            click_on(a, Qt::NoModifier);
            *wait = 3;
            return;
        case 2:
            click_on(b, Qt::ShiftModifier);
            *wait = 3;
            return;
        case 3: {
            if (!group_selected) {
                --*stage;
                return;
            }
            grab("selected.png");
            QMenuBar *bar = G->hMenuBar;
            click_at(bar, bar->actionGeometry(stem_menu()->menuAction()).center());
            *wait = 5;
            return;
        }
        case 4: {
            QMenu *menu = stem_menu();
            if (!menu->isVisible()) {
                --*stage;
                return;
            }
            QAction *down = menu->actions().value(1);
            note("item", down ? down->text() : "none");
            note("enabled", down && down->isEnabled() ? "1" : "0");
            if (down)
                click_at(menu, menu->actionGeometry(down).center());
            *wait = 5;
            return;
        }
        default:
            if (PARTIALLY_FORMATTED || stem_menu()->isVisible()) {
                if (*stage < 60) {
                    *wait = 2;
                    return;
                }
            }
            note("dir_after", QString("%1 %2").arg(int(xdir(picked[0]))).arg(int(xdir(picked[1]))));
            note("drawn_after",
                 QString("%1 %2").arg(int(xstmdir(ntdata_of(picked[0])))).arg(int(xstmdir(ntdata_of(picked[1])))));
            grab("after.png");
            QFile f(out + "/results");
            f.open(QIODevice::WriteOnly);
            f.write(results->toUtf8());
            f.close();
            std::_Exit(0);
        }
    });
    watch->start(100);
    run_example_program();
}

TEST(StemMenuScript, SelectedNotesGetTheirStemsDown)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("stem_down_child", "VORN_TEST_STEM_SCRIPT", work.path(), 90000, &errors), 0)
        << errors.toStdString();

    QDir keep(qEnvironmentVariable("VORN_TEST_OUTPUT"));
    keep.mkpath(".");
    std::map<std::string, QImage> shots;
    for (const char *name : {"before", "selected", "after"}) {
        QImage shot(work.filePath(QString(name) + ".png"));
        ASSERT_FALSE(shot.isNull()) << name;
        QFile::remove(keep.filePath(QString("stem_down_%1.png").arg(name)));
        shot.save(keep.filePath(QString("stem_down_%1.png").arg(name)));
        shots[name] = shot.convertToFormat(QImage::Format_RGB32);
    }
    auto results = read_child_results(work.filePath("results"));
    EXPECT_EQ(results["item"].remove('&').section('\t', 0, 0), "Stem Down");
    EXPECT_EQ(results["enabled"], "1");
    EXPECT_EQ(results["dir_after"], "1 1") << "before: " << results["dir_before"].toStdString();
    EXPECT_EQ(results["drawn_after"], "1 1");
    // The stems are drawn anew where they now go; the selection stays.
    int changed = 0;
    for (const char *note : {"a", "b"})
        changed += changed_pixels(shots["selected"], shots["after"], rect_of(results[note]));
    EXPECT_GT(changed, 20);
}

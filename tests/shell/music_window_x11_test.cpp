// The program under a virtual X server, driven by scripted input on the
// example piece: a click on a note makes it the insertion point and the
// screen shows its head inverted; a Shift-click makes a range of it and a
// second note, both boxed; the vertical scroll bar moves the page by its
// arrow and page steps and stops at its end. A child run of this test
// program starts as `vorn examples/example.vrn` would, scripts the input,
// grabs the screen after each step and writes what it saw; the parent
// compares the pictures. The pictures are kept as music_window_*.png.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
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
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"

#include "support/xvfb_child.h"
#include "toolbox/widgets.h"

// The insertion point's blink: 0 while it is drawn inverted.
extern int16_t flash_state;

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

// A note's box on the screen, as "left top right bottom".
QString screen_box(Node note)
{
    Rect r;
    OrlanRect(note, &r);
    QPoint at = MusicWindow->hwnd->mapToGlobal(QPoint(r.left + page_origin.h, r.top + page_origin.v));
    return QString("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(at.x() + r.right - r.left).arg(at.y() + r.bottom - r.top);
}

// A press and release on the note, where a user aims at it.
void click_on(Node note, Qt::KeyboardModifiers keys)
{
    Node d = ntdata_of(note);
    int32_t h, v;
    page_to_window(xscrhdx(d) + 30, xscrhdy(d) + 30, &h, &v);
    QWidget *w = MusicWindow->hwnd;
    const QPoint local(h, v), global = w->mapToGlobal(local);
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, keys));
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, keys));
}

QScrollBar *vertical_bar()
{
    auto *window = dynamic_cast<PortWindow *>(MusicWindow->hwnd);
    return window ? window->vScroll() : nullptr;
}

QRect box_of(const QString &text)
{
    QStringList n = text.split(' ');
    if (n.size() != 4)
        return {};
    return QRect(QPoint(n[0].toInt(), n[1].toInt()), QPoint(n[2].toInt() - 1, n[3].toInt() - 1));
}

// Of the pixels in the box: how many changed between the pictures, and how
// many dark ones turned light.
struct Change {
    int changed = 0, darkened_before = 0, lightened = 0, area = 0;
};
Change change_in(const QImage &before, const QImage &after, const QRect &box)
{
    Change c;
    const QRect area = box.intersected(before.rect()).intersected(after.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            ++c.area;
            const int was = qGray(before.pixel(x, y)), now = qGray(after.pixel(x, y));
            c.changed += was != now;
            if (was < 128) {
                ++c.darkened_before;
                c.lightened += now >= 128;
            }
        }
    return c;
}

} // namespace

VORN_CHILD_SCRIPT(music_window_child)
{
    const QString out = QString::fromUtf8(qgetenv("VORN_TEST_MUSIC_SCRIPT"));
    prepare_child_program("vorn-music-script-test-");
    auto *results = new QString;
    auto *watch = new QTimer;
    auto *ticks = new int(0), *stage = new int(0), *wait = new int(0);
    auto grab = [out](const char *name) {
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(out + "/" + name);
    };
    auto note = [results](const char *key, const QString &value) { *results += QString(key) + " " + value + "\n"; };
    QObject::connect(watch, &QTimer::timeout, [=] {
        if (++*ticks > 600) {
            std::fprintf(stderr, "the script stalled at stage %d\n", *stage);
            std::_Exit(5);
        }
        if (*wait > 0) {
            --*wait;
            return;
        }
        // The document opens with its first note as the insertion point;
        // the script clicks the next one.
        Node a = placed_note(1), b = placed_note(3);
        switch ((*stage)++) {
        case 0:
            if (!(MusicWindow && voice_count > 0 && !PARTIALLY_FORMATTED && event_loop_passes > 3 && a && b)) {
                --*stage;
                return;
            }
            // The insertion point stays inverted for two seconds at a time.
            QGuiApplication::styleHints()->setCursorFlashTime(4000);
            *wait = 5;
            return;
        case 1:
            grab("before.png");
            note("a", screen_box(a));
            note("b", screen_box(b));
            click_on(a, Qt::NoModifier);
            return;
        case 2:
            // Until the click has made it blink, and it shows inverted.
            if (!(flashing_node == a && flash_state == 0)) {
                --*stage;
                return;
            }
            *wait = 2;
            return;
        case 3:
            grab("clicked.png");
            note("insertion", insertion_point == a ? "a" : "other");
            click_on(b, Qt::ShiftModifier);
            *wait = 6;
            return;
        case 4:
            grab("range.png");
            note("selected", QString("%1 %2 %3").arg(int(xselected(a))).arg(int(xselected(b))).arg(group_selected));
            // A window smaller than the page, so that there is room to
            // scroll; page steps repeat at the blink pace, now 200 ms.
            size_music_window(360, 300);
            QGuiApplication::styleHints()->setCursorFlashTime(400);
            *wait = 3;
            return;
        case 5:
            note("origin0", QString::number(page_origin.v));
            vertical_bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            *wait = 2;
            return;
        case 6:
            note("origin1", QString::number(page_origin.v));
            vertical_bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            *wait = 3;
            return;
        default:
            if (*stage <= 7 + 20) {
                if (*stage == 8)
                    note("origin2", QString::number(page_origin.v));
                vertical_bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
                *wait = 3;
                return;
            }
            note("origin_end", QString::number(page_origin.v));
            note("value_end", QString::number(vertical_bar()->value()));
            note("max", QString::number(vertical_bar()->maximum()));
            grab("scrolled.png");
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

TEST(MusicWindowScript, ClickShiftClickAndScrollBars)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("music_window_child", "VORN_TEST_MUSIC_SCRIPT", work.path(), 90000, &errors), 0) << errors.toStdString();

    QDir keep(qEnvironmentVariable("VORN_TEST_OUTPUT"));
    keep.mkpath(".");
    QFile::remove(keep.filePath("music_window_results.txt"));
    QFile::copy(work.filePath("results"), keep.filePath("music_window_results.txt"));
    std::map<std::string, QImage> shots;
    for (const char *name : {"before", "clicked", "range", "scrolled"}) {
        QImage shot(work.filePath(QString(name) + ".png"));
        ASSERT_FALSE(shot.isNull()) << name;
        shot.save(keep.filePath(QString("music_window_%1.png").arg(name)));
        shots[name] = shot.convertToFormat(QImage::Format_RGB32);
    }
    auto results = read_child_results(work.filePath("results"));
    const QRect a = box_of(results["a"]), b = box_of(results["b"]);
    ASSERT_FALSE(a.isEmpty()) << results["a"].toStdString();
    ASSERT_FALSE(b.isEmpty()) << results["b"].toStdString();

    // The clicked note is the insertion point, its head drawn inverted.
    EXPECT_EQ(results["insertion"], "a");
    Change head = change_in(shots["before"], shots["clicked"], a);
    ASSERT_GT(head.darkened_before, 0) << "no ink in the note's box";
    EXPECT_GT(head.lightened * 2, head.darkened_before) << head.lightened << " of " << head.darkened_before;

    // Shift-click: both notes selected as a range and boxed.
    EXPECT_EQ(results["selected"], "1 1 1");
    for (const QRect &box : {a, b}) {
        Change boxed = change_in(shots["before"], shots["range"], box);
        EXPECT_GT(boxed.changed * 4, boxed.area) << boxed.changed << " of " << boxed.area;
    }

    // The scroll bar: an arrow step of 16 pixels, a page step of 80, and
    // page steps stop where the bar ends.
    const int o0 = results["origin0"].toInt(), o1 = results["origin1"].toInt(), o2 = results["origin2"].toInt();
    const int max = results["max"].toInt();
    ASSERT_GT(max, 96) << "the window leaves no room to scroll";
    EXPECT_EQ(o0 - o1, 16);
    EXPECT_EQ(o1 - o2, 80);
    EXPECT_EQ(results["value_end"].toInt(), max);
    EXPECT_EQ(o0 - results["origin_end"].toInt(), max);
}

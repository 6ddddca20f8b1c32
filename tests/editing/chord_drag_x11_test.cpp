// A new user's Ctrl-drag of a chord under a virtual X server: the program
// starts on the example piece with fresh settings (chord drags relocate
// the music around the chord), the script presses Ctrl and the button on a
// note head, moves the pointer to the right and lets go; after the
// reformat the page shows the chord moved. The child writes the heads'
// element lines before and after and two screenshots; the parent keeps
// them as chord_drag_*.png and chord_drag_heads_*.txt and checks the move.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <map>
#include <string>

#include "editing/nearest.h"
#include "engine/ge_list.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/prefs.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"

#include "support/ge_dump.h"
#include "support/xvfb_child.h"

namespace {

constexpr int DRAG_PIXELS = 40;

// The first placed note of voice 0 on the shown page that is not the first
// chord of its system: a chord that a zone can pin.
Node draggable_note()
{
    bool first_in_system = true;
    for (Node n = page_start[0] ? next(page_start[0]) : NIL; n; n = next(n)) {
        if (kind(n) == ENDSYST) {
            if (xendpage(n))
                break;
            first_in_system = true;
        } else if (kind(n) == NOTE && is_placed_note(n)) {
            if (!first_in_system && !xrest(n))
                return n;
            if (xendvcd(n))
                first_in_system = false;
        }
    }
    return NIL;
}

void post_button(QEvent::Type type, QPoint local, Qt::MouseButtons held)
{
    QWidget *w = MusicWindow->hwnd;
    QCoreApplication::postEvent(
        w, new QMouseEvent(type, local, w->mapToGlobal(local), Qt::LeftButton, held, Qt::ControlModifier));
}

QString heads()
{
    QString text;
    for (const std::string &line : ge_dump_codes({GP_NOTE_HEAD}))
        text += QString::fromStdString(line) + "\n";
    return text;
}

} // namespace

VORN_CHILD_SCRIPT(chord_drag_child)
{
    const QString out = QString::fromUtf8(qgetenv("VORN_TEST_CHORD_DRAG"));
    prepare_child_program("vorn-chord-drag-test-");
    auto *results = new QString;
    auto *watch = new QTimer;
    auto *ticks = new int(0), *stage = new int(0), *wait = new int(0);
    auto *dragged = new Node(NIL);
    auto *start = new QPoint;
    auto *passes = new uint64_t(0);
    auto grab = [out](const char *name) {
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(out + "/" + name);
    };
    auto note = [results](const char *key, const QString &value) { *results += QString(key) + " " + value + "\n"; };
    auto save = [out](const char *name, const QString &text) {
        QFile f(out + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
    };
    // The timer runs on inside the drag, whose loop keeps the events going.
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
            *dragged = draggable_note();
            if (!(MusicWindow && voice_count > 0 && !PARTIALLY_FORMATTED && event_loop_passes > 3 && *dragged)) {
                --*stage;
                return;
            }
            *wait = 5;
            return;
        case 1: {
            grab("before.png");
            save("heads_before", heads());
            note("kind", QString::number(prefs.chordDragType));
            note("x_before", QString::number(xscrhdx(ntdata_of(*dragged))));
            note("scale", QString::number(screen_scale));
            int32_t h, v;
            Node d = ntdata_of(*dragged);
            page_to_window(xscrhdx(d) + 40, xscrhdy(d), &h, &v);
            *start = QPoint(h, v);
            QCursor::setPos(MusicWindow->hwnd->mapToGlobal(*start));
            *wait = 2;
            return;
        }
        case 2:
            post_button(QEvent::MouseButtonPress, *start, Qt::LeftButton);
            *wait = 2;
            return;
        case 3:
            QCursor::setPos(MusicWindow->hwnd->mapToGlobal(*start + QPoint(DRAG_PIXELS / 2, 0)));
            *wait = 2;
            return;
        case 4:
            QCursor::setPos(MusicWindow->hwnd->mapToGlobal(*start + QPoint(DRAG_PIXELS, 0)));
            *wait = 2;
            return;
        case 5:
            post_button(QEvent::MouseButtonRelease, *start + QPoint(DRAG_PIXELS, 0), Qt::NoButton);
            *passes = event_loop_passes;
            *wait = 3;
            return;
        default:
            // Until the event loop has reformatted the page.
            if (PARTIALLY_FORMATTED || event_loop_passes < *passes + 3) {
                --*stage;
                return;
            }
            grab("after.png");
            save("heads_after", heads());
            note("x_after", QString::number(xscrhdx(ntdata_of(*dragged))));
            save("results", *results);
            std::_Exit(0);
        }
    });
    watch->start(100);
    run_example_program();
}

TEST(ChordDragScript, ANewUserDragsAChordSideways)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("chord_drag_child", "VORN_TEST_CHORD_DRAG", work.path(), 90000, &errors), 0)
        << errors.toStdString();
    QDir keep(qEnvironmentVariable("VORN_TEST_OUTPUT"));
    keep.mkpath(".");
    for (const char *name : {"before.png", "after.png", "heads_before", "heads_after", "results"}) {
        QFile::remove(keep.filePath(QString("chord_drag_%1").arg(name)));
        QFile::copy(work.filePath(name), keep.filePath(QString("chord_drag_%1").arg(name)));
    }
    auto results = read_child_results(work.filePath("results"));
    EXPECT_EQ(results["kind"], "124") << "a new user's chord drags relocate the music around the chord";
    const int moved = results["x_after"].toInt() - results["x_before"].toInt();
    const int dragged = DRAG_PIXELS * results["scale"].toInt();
    EXPECT_GT(moved, dragged / 2) << moved << " of " << dragged;
    EXPECT_LT(moved, dragged * 3 / 2) << moved << " of " << dragged;
    QFile before(work.filePath("heads_before")), after(work.filePath("heads_after"));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_NE(before.readAll(), after.readAll()) << "the page shows the heads moved";
    EXPECT_FALSE(QImage(work.filePath("after.png")).isNull());
}

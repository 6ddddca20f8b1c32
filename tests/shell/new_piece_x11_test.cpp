// A new user under a virtual X server chooses File > New with the example
// piece open, lets the example's window close, and asks the New Piece dialog
// for 8 measures of 3/4 on a grand staff: the new window shows its first
// page with the rests of those measures on two staves. A child run of
// this test program starts as `vorn examples/example.vrn` would, answers
// the dialog by its items and grabs the screen once the new page is shown;
// the parent checks the piece and the page's staff lines. The picture is
// kept as new_piece.png.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/startup.h"
#include "toolbox/dialogs.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"

#include "support/dialog_driver.h"
#include "support/xvfb_child.h"

namespace {

// "Close 'example.vrn' window?": Yes, the new piece is all the user wants.
AlertAnswer close_the_example(const AlertView &) { return {1, false}; }

// Rests of voice v as "2." (a dotted half) and the like, one per measure.
QString rests_of(int v)
{
    QString s;
    for (Node n = piece_start[v]; n; n = next(n))
        if (raw_kind(n) == NOTE)
            s += QString("%1%2%3 ").arg(xrest(n) ? "r" : "n").arg(int(xlgval(n))).arg(xdots(n) ? "." : "");
    return s.trimmed();
}

// Rows of the window where one dark run crosses a third of its width.
int long_dark_rows(const QImage &shot, const QRect &window)
{
    int rows = 0;
    QRect area = window.intersected(shot.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int run = 0, longest = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            run = qGray(shot.pixel(x, y)) < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        rows += longest > area.width() / 3;
    }
    return rows;
}

} // namespace

VORN_CHILD_SCRIPT(new_piece_child)
{
    const QString out = QString::fromUtf8(qgetenv("VORN_TEST_NEW_PIECE"));
    prepare_child_program("vorn-new-piece-test-");
    auto *watch = new QTimer;
    auto *ticks = new int(0), *stage = new int(0), *settled = new int(0);
    QObject::connect(watch, &QTimer::timeout, [=] {
        if (++*ticks > 600) {
            std::fprintf(stderr, "the script stalled at stage %d (window '%s', %d voices, formatted %d)\n", *stage,
                         document_spec.name, voice_count, PARTIALLY_FORMATTED ? 0 : 1);
            std::_Exit(5);
        }
        const bool shown = MusicWindow && voice_count > 0 && !PARTIALLY_FORMATTED && event_loop_passes > 3;
        if (*stage == 0) {
            if (!shown)
                return;
            *stage = 1;
            alert_hook = close_the_example;
            // The dialog is answered item by item as a user fills it in.
            auto *answers = new DialogDriver;
            answers->type(9, "8").type(11, "3").type(12, "4").type(14, "4").click(22).click(1);
            // The menu command runs from the event loop, not inside this tick.
            QTimer::singleShot(0, [answers] {
                do_file_menu(file_item::NEW);
                std::fprintf(stderr, "File > New ended with window '%s', %d dialog steps left\n", document_spec.name,
                             int(answers->pending()));
            });
            return;
        }
        if (*stage == 1) {
            if (!shown || std::strcmp(document_spec.name, "New Piece") != 0 || ++*settled < 8)
                return;
            *stage = 2;
            QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            shot.save(out + "/new_piece.png");
            QWidget *w = MusicWindow->hwnd;
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            QFile f(out + "/results");
            f.open(QIODevice::WriteOnly);
            f.write(QString("voices %1\nrests0 %2\nrests1 %3\nwindow %4 %5 %6 %7\nstaff_rows %8\n")
                        .arg(voice_count)
                        .arg(rests_of(0))
                        .arg(voice_count > 1 ? rests_of(1) : QString())
                        .arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height())
                        .arg(long_dark_rows(shot, QRect(at, w->size())))
                        .toUtf8());
            f.close();
            std::_Exit(0);
        }
    });
    watch->start(100);
    run_example_program();
}

TEST(NewPieceScript, FileNewAsksForMeasuresAndShowsTheirRests)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("new_piece_child", "VORN_TEST_NEW_PIECE", work.path(), 90000, &errors), 0)
        << errors.toStdString();
    QImage shot(work.filePath("new_piece.png"));
    ASSERT_FALSE(shot.isNull()) << errors.toStdString();
    QDir keep(qEnvironmentVariable("VORN_TEST_OUTPUT"));
    keep.mkpath(".");
    shot.save(keep.filePath("new_piece.png"));

    std::map<std::string, QString> results;
    QFile f(work.filePath("results"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
        const int space = line.indexOf(' ');
        if (space > 0)
            results[line.left(space).toStdString()] = line.mid(space + 1);
    }
    EXPECT_EQ(results["voices"], "2") << "a grand staff";
    const QString eight = "r2. r2. r2. r2. r2. r2. r2. r2.";
    EXPECT_EQ(results["rests0"], eight);
    EXPECT_EQ(results["rests1"], eight);
    // Two staves of five lines on the first page, each line a long dark row
    // (or two, at this scale).
    EXPECT_GE(results["staff_rows"].toInt(), 10) << errors.toStdString();
}

// The program started on a document under a virtual X server shows the
// piece's first formatted page: a child run of this test program starts
// as `vorn examples/example.vrn` would, grabs the screen once the page is
// shown and says where the document window is; the parent finds the staff
// lines in that window, and the piano window along the bottom of the
// frame. The picture is kept as shown_piece.png.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <vector>

#include "model/changed_flags.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/startup.h"
#include "shell/views.h"
#include "engine/ge_list.h"
#include "engine/screen_map.h"
#include "midi/midi_services.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"

#include "support/xvfb_child.h"

namespace {

// Rows of the window where one dark run crosses most of the window's
// width: the staff lines of the shown page (and nothing else, since the
// formatter draws nothing else that long on the example's first page).
std::vector<int> long_dark_rows(const QImage &shot, const QRect &window)
{
    std::vector<int> rows;
    QRect area = window.intersected(shot.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int run = 0, longest = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            run = qGray(shot.pixel(x, y)) < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest > area.width() / 3)
            rows.push_back(y);
    }
    return rows;
}

} // namespace

VORN_CHILD_SCRIPT(shown_piece_child)
{
    QByteArray shot_path = qgetenv("VORN_TEST_SHOWN_PIECE");
    prepare_child_program("vorn-shown-piece-test-");
    auto *watch = new QTimer;
    auto *ticks = new int(0), *settled = new int(0);
    QObject::connect(watch, &QTimer::timeout, [=] {
        if (++*ticks > 300) {
            std::fprintf(stderr, "the piece was not shown\n");
            std::_Exit(5);
        }
        bool shown = MusicWindow && voice_count > 0 && !PARTIALLY_FORMATTED && event_loop_passes > 3;
        // A few more passes so that the window's paint has reached the server.
        if (!shown || ++*settled < 5)
            return;
        QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QWidget *w = MusicWindow->hwnd;
        QPoint at = w->mapToGlobal(QPoint(0, 0));
        QString title = w->windowTitle().isEmpty() ? w->parentWidget()->windowTitle() : w->windowTitle();
        // The window's own picture, and whether it is the offscreen page
        // (the page's top-left block, clear of the scroll bars).
        QImage window_image = MusicWindow->image ? MusicWindow->image->convertToFormat(QImage::Format_RGB32) : QImage();
        window_image.save(QString::fromUtf8(shot_path) + ".window.png");
        QRect block(0, 0, 200, 200);
        // On a busy machine the paint may reach the server a little later:
        // wait for it (the parent still compares what was grabbed last).
        if (shot.convertToFormat(QImage::Format_RGB32).copy(block.translated(at)) != window_image.copy(block) &&
            *ticks < 250)
            return;
        watch->stop();
        shot.save(QString::fromUtf8(shot_path));
        bool copied = offscreen_port.image && !window_image.isNull() &&
                      window_image.copy(block) == offscreen_port.image->convertToFormat(QImage::Format_RGB32).copy(block);
        int elements = 0;
        for (Node e = GE_head ? next(GE_head) : NIL; e; e = next(e))
            ++elements;
        // The piano window and the frame it sits in, in screen pixels.
        QString piano = "0 0 0 0 0 0 0 0";
        if (PianoWindow && PianoWindow->image) {
            QWidget *p = PianoWindow->hwnd;
            QPoint pa = p->mapToGlobal(QPoint(0, 0));
            QRect f = G->hwndFrame->frameGeometry();
            piano = QString("%1 %2 %3 %4 %5 %6 %7 %8")
                        .arg(pa.x()).arg(pa.y()).arg(p->width()).arg(p->height())
                        .arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height());
            PianoWindow->image->convertToFormat(QImage::Format_RGB32).save(QString::fromUtf8(shot_path) + ".piano.png");
        }
        QFile place(QString::fromUtf8(shot_path) + ".place");
        place.open(QIODevice::WriteOnly);
        place.write(QString("%1 %2 %3 %4\n%5\n%6 %7\n%8\n")
                        .arg(at.x())
                        .arg(at.y())
                        .arg(w->width())
                        .arg(w->height())
                        .arg(title)
                        .arg(copied ? 1 : 0)
                        .arg(elements)
                        .arg(piano)
                        .toUtf8());
        place.close();
        std::_Exit(0);
    });
    watch->start(100);
    run_example_program();
}

TEST(ShownPiece, FirstPageShowsItsStaffLinesInTheDocumentWindow)
{
    QTemporaryDir work;
    QString shot_path = work.filePath("shown_piece.png");
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("shown_piece_child", "VORN_TEST_SHOWN_PIECE", shot_path, &errors), 0) << errors.toStdString();

    QImage shot(shot_path);
    ASSERT_FALSE(shot.isNull()) << errors.toStdString();
    QDir(qEnvironmentVariable("VORN_TEST_OUTPUT")).mkpath(".");
    shot.save(QDir(qEnvironmentVariable("VORN_TEST_OUTPUT")).filePath("shown_piece.png"));
    QFile place(shot_path + ".place");
    ASSERT_TRUE(place.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(place.readAll()).split('\n');
    QStringList numbers = lines.value(0).split(' ');
    ASSERT_EQ(numbers.size(), 4);
    QRect window(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
    EXPECT_TRUE(lines.value(1).contains("example.vrn, page 1 of 1")) << lines.value(1).toStdString();
    QStringList drawn = lines.value(2).split(' ');
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_EQ(drawn[0], "1") << "the window does not show the offscreen page";

    // What the window holds reached the screen.
    QImage window_image = QImage(shot_path + ".window.png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(window_image.isNull());
    QRect block(0, 0, 200, 200);
    EXPECT_EQ(shot.convertToFormat(QImage::Format_RGB32).copy(block.translated(window.topLeft())),
              window_image.copy(block));

    // The piano window lies along the bottom of the frame and shows its
    // keyboard on the screen.
    QStringList piano = lines.value(3).split(' ');
    ASSERT_EQ(piano.size(), 8);
    QRect keys(piano[0].toInt(), piano[1].toInt(), piano[2].toInt(), piano[3].toInt());
    QRect frame(piano[4].toInt(), piano[5].toInt(), piano[6].toInt(), piano[7].toInt());
    EXPECT_EQ(keys.size(), QSize(518, 60));
    EXPECT_TRUE(frame.contains(keys)) << keys.x() << "," << keys.y() << " in " << frame.x() << "," << frame.y();
    EXPECT_LT(frame.bottom() - keys.bottom(), 40) << "not along the bottom";
    QImage piano_image = QImage(shot_path + ".piano.png");
    ASSERT_FALSE(piano_image.isNull());
    QRect keyboard(18, 0, 470, 27);
    EXPECT_EQ(shot.convertToFormat(QImage::Format_RGB32).copy(keyboard.translated(keys.topLeft())),
              piano_image.copy(keyboard));

    // A staff is five long lines at one spacing.
    EXPECT_GT(drawn[1].toInt(), 0) << "the page has no elements to show";
    std::vector<int> rows = long_dark_rows(shot, window);
    std::vector<int> lines_at;
    for (int y : rows)
        if (lines_at.empty() || y > lines_at.back() + 1)
            lines_at.push_back(y);
    ASSERT_GE(lines_at.size(), 5u) << "no staff in the document window " << window.x() << "," << window.y() << " "
                                   << window.width() << "x" << window.height();
    int gap = lines_at[1] - lines_at[0];
    EXPECT_GT(gap, 2);
    for (int i = 1; i < 5; ++i)
        EXPECT_NEAR(lines_at[i] - lines_at[i - 1], gap, 1) << i;
}

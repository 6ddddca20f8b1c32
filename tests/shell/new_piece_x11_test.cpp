// A new user under a virtual X server chooses File > New with the example
// piece open, lets the example's window close, and asks the New Piece dialog
// for 8 measures of 3/4 on a grand staff: the new window shows its first
// page with the rests of those measures on two staves. A child run of
// this test program starts as `vorn examples/example.vrn` would, answers
// the dialog by its items and grabs the screen once the new page is shown;
// the parent checks the piece and the page's staff lines. The picture is
// kept as new_piece.png.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>


#include "model/fields.h"
#include "model/view_state.h"
#include "shell/startup.h"
#include "toolbox/globals.h"

#include "support/dialog_driver.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"

namespace {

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
    prepare_child_program("vorn-new-piece-test-");
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_NEW_PIECE")));
    s->step([] { return program_shown(); });
    // The dialog is answered item by item as a user fills it in.
    s->file_new([](DialogDriver &answers) {
        answers.type(9, "8").type(11, "3").type(12, "4").type(14, "4").click(22).click(1);
    });
    s->step([=] {
        s->grab("new_piece.png");
        QImage shot(s->out + "/new_piece.png");
        QWidget *w = MusicWindow->hwnd;
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        s->note("voices", QString::number(voice_count));
        s->note("rests0", rests_of(0));
        s->note("rests1", voice_count > 1 ? rests_of(1) : QString());
        s->note("window", QString("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height()));
        s->note("staff_rows", QString::number(long_dark_rows(shot, QRect(at, w->size()))));
        return true;
    });
    s->run_on_example();
}

TEST(NewPieceScript, FileNewAsksForMeasuresAndShowsTheirRests)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("new_piece_child", "VORN_TEST_NEW_PIECE", work.path(), &errors), 0)
        << errors.toStdString();
    keep_child_files(work.path(), "", {"new_piece.png"});
    ASSERT_FALSE(QImage(work.filePath("new_piece.png")).isNull()) << errors.toStdString();
    auto results = read_child_results(work.filePath("results"));
    EXPECT_EQ(results["voices"], "2") << "a grand staff";
    const QString eight = "r2. r2. r2. r2. r2. r2. r2. r2.";
    EXPECT_EQ(results["rests0"], eight);
    EXPECT_EQ(results["rests1"], eight);
    // Two staves of five lines on the first page, each line a long dark row
    // (or two, at this scale).
    EXPECT_GE(results["staff_rows"].toInt(), 10) << errors.toStdString();
}

// Two windows open and maximised under a virtual X server, with the
// program's own event loop: the example, then the example again with
// File > Open beside it (two views of one piece); the frame and both
// windows are maximised and each window is brought to the front in turn.
// Then the loop must rest: a pass only when something is due and no page
// formatted again. The screen is kept as two_pieces.png.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "engine/format_page.h"
#include "model/alerts.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_items.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"
#include "toolbox/files.h"
#include "toolbox/globals.h"

namespace {

QString example_path;
int highest_report = 0;

int record_report(int16_t level, const char *message)
{
    std::fprintf(stderr, "report %d: %s\n", level, message);
    highest_report = std::max<int>(highest_report, level);
    return 2;  // Continue
}

// "Close the example window?": No, the second window opens beside it.
AlertAnswer keep_the_example(const AlertView &alert)
{
    std::fprintf(stderr, "alert %d: %s\n", alert.alert_id, alert.text.c_str());
    return {3, false};
}

bool answer_open(const SFDialogRequest &, char *path, size_t size)
{
    std::snprintf(path, size, "%s", example_path.toUtf8().constData());
    return true;
}

QMdiArea *document_area() { return static_cast<QMdiArea *>(G->hwndMDIClient); }

} // namespace

VORN_CHILD_SCRIPT(two_pieces_idle_child)
{
    prepare_child_program("vorn-two-pieces-test-");
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_TWO_PIECES")), 900);
    example_path = qgetenv("VORN_SOURCE_DIR") + "/examples/example.vrn";
    report_error_sink = record_report;
    sf_dialog_runner = answer_open;
    alert_hook = keep_the_example;

    s->step([] { return program_shown(); }, 3);
    s->choose(FILE_MENU, file_item::OPEN, [s] { s->mark_reformat(); });
    s->step([s] { return document_area()->subWindowList().size() == 2 && s->reformatted(); }, 5);
    s->step([] {
        G->hwndFrame->showMaximized();
        for (QMdiSubWindow *sub : document_area()->subWindowList())
            sub->showMaximized();
        return true;
    }, 5);
    static int turn = 0;
    s->step([] {
        document_area()->activatePreviousSubWindow();
        return ++turn == 2;
    }, 5);
    static uint64_t passes_before = 0, formats_before = 0;
    s->step([] {
        passes_before = event_loop_passes;
        formats_before = formats_done;
        return true;
    }, 20);
    s->step([s] {
        s->note("documents", QString::number(document_area()->subWindowList().size()));
        s->note("idle_passes", QString::number(event_loop_passes - passes_before));
        s->note("idle_formats", QString::number(formats_done - formats_before));
        s->note("formatting", QString::number(PARTIALLY_FORMATTED));
        s->note("highest_report", QString::number(highest_report));
        s->grab("two_pieces.png");
        return true;
    });
    s->run_on_example();
}

TEST(TwoPieces, MaximisedTheLoopRests)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("two_pieces_idle_child", "VORN_TEST_TWO_PIECES", work.path(), &errors), 0)
        << errors.toStdString();
    keep_child_files(work.path(), "", {"two_pieces.png"});
    auto results = read_child_results(work.filePath("results"));
    EXPECT_EQ(results["documents"].toStdString(), "2");
    EXPECT_EQ(results["formatting"].toStdString(), "0");
    EXPECT_LE(results["highest_report"].toInt(), 2) << errors.toStdString();
    // 2 s of an idle loop: a pass only when the insertion point blinks
    // (about two a second), and no page formatted.
    EXPECT_LT(results["idle_passes"].toInt(), 12) << errors.toStdString();
    EXPECT_EQ(results["idle_formats"].toStdString(), "0") << errors.toStdString();
}

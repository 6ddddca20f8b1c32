// A new user makes an EPS of part of a page, under a virtual X server: on
// the example piece a Ctrl+Alt+Shift drag marks a rectangle around the first
// notes, File > Print is chosen from the menu bar, the print dialog is
// answered with Selection and a file, the EPS file is named and the preview
// question answered Yes. The child notes what it saw; the parent checks the
// file's preview header, its bounding box against the marked rectangle, and
// that Ghostscript renders the selection at that size. The print dialog is
// answered in code here; the scenario tests meet the real one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "model/alerts.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "shell/menu_items.h"
#include "support/eps_check.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"
#include "toolbox/files.h"
#include "toolbox/pass_guard.h"
#include "toolbox/printing.h"

namespace {

QString out_folder;
int highest_report = 0;
bool selection_offered = false;

int record_report(int16_t level, const char *message)
{
    std::fprintf(stderr, "report %d: %s\n", level, message);
    highest_report = std::max<int>(highest_report, level);
    return 2; // Continue
}

// The print dialog as the user answers it: Selection, printed to a file.
bool answer_print_dialog(PrintDialogRequest &request)
{
    selection_offered = request.offer_selection;
    request.printer->setOutputFormat(QPrinter::PdfFormat);
    request.printer->setOutputFileName(out_folder + "/print.pdf");
    request.selection = request.offer_selection;
    return true;
}

bool answer_file_dialog(const SFDialogRequest &, char *path, size_t size)
{
    std::snprintf(path, size, "%s", (out_folder + "/selection.eps").toUtf8().constData());
    return true;
}

AlertAnswer answer_yes(const AlertView &alert)
{
    std::fprintf(stderr, "alert %d answered Yes: %s\n", alert.alert_id, alert.text.c_str());
    return {1, false};
}

} // namespace

VORN_CHILD_SCRIPT(print_selection_child)
{
    prepare_child_program("vorn-print-selection-test-");
    out_folder = QString::fromUtf8(qgetenv("VORN_TEST_PRINT_SELECTION"));
    auto *s = new ScriptSteps(out_folder, 1200);
    report_error_sink = record_report;
    print_dialog_runner = answer_print_dialog;
    sf_dialog_runner = answer_file_dialog;
    alert_hook = answer_yes;
    auto *from = new QPoint, *to = new QPoint;
    s->step([] { return program_shown(); }, 3);
    s->step([=] {
        // Around the first two notes, well above and below the staff.
        QRect heads;
        for (int i = 0; i < 2; ++i) {
            Node d = ntdata_of(placed_note(i));
            heads |= QRect(window_point(xscrhdx(d) + 30, xscrhdy(d) + 30), QSize(1, 1));
        }
        const QRect band = heads.adjusted(-10, -40, 10, 40);
        *from = band.topLeft();
        *to = band.bottomRight();
        return true;
    });
    s->drag(from, to, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    s->step([=] {
        const Rect &r = marked_rect;
        s->note("marked", QString("%1 %2 %3 %4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom));
        s->note("print", item_enabled(FILE_MENU, file_item::PRINT) ? "enabled" : "disabled");
        return true;
    });
    s->choose(FILE_MENU, file_item::PRINT);
    s->step([=] {
        if (pass_guard_depth() != 0 || QFileInfo(out_folder + "/selection.eps").size() <= 0)
            return false;
        s->note("offered", selection_offered ? "yes" : "no");
        s->note("report", QString::number(highest_report));
        return true;
    }, 5);
    s->run_on_example();
}

TEST(PrintSelection, MarkedRectangleBecomesAnEpsFromTheMenus)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("print_selection_child", "VORN_TEST_PRINT_SELECTION", work.path(), &errors),
              0)
        << errors.toStdString();
    keep_child_files(work.path(), "print_selection_", {"selection.eps"});
    auto results = read_child_results(work.filePath("results"));
    EXPECT_EQ(results["print"].toStdString(), "enabled") << "Print with a marked rectangle";
    EXPECT_EQ(results["offered"].toStdString(), "yes") << "the dialog offers Selection";
    EXPECT_LE(results["report"].toInt(), 2) << errors.toStdString();
    const QStringList marked = results["marked"].split(' ');
    ASSERT_EQ(marked.size(), 4);
    // Page units are tenths of a point: the box in points at 100 %.
    const int width = (marked[2].toInt() - marked[0].toInt()) / 10;
    const int height = (marked[3].toInt() - marked[1].toInt()) / 10;
    ASSERT_GT(width, 10);
    ASSERT_GT(height, 10);

    const EpsFile eps = read_eps(work.filePath("selection.eps"));
    EXPECT_EQ(eps.faults.toStdString(), "");
    EXPECT_EQ(eps.box, QSize(width, height));

    // Ghostscript renders the selection at its size, with the notes in it.
    QString gs_errors;
    const QImage shown = render_eps(work.filePath("selection.eps"), "print_selection.png", &gs_errors);
    ASSERT_FALSE(shown.isNull()) << gs_errors.toStdString();
    EXPECT_EQ(shown.size(), QSize(width, height));
    EXPECT_GT(dark_pixels(shown, shown.rect()), 50);
}

// "Quit Vorn, No Save" from an alert raised inside a format, under a
// virtual X server with the program's own event loop: File > Export NIFF
// formats the page, and a fault planted in the format's pass chain starts
// a format inside it. The alert that reports it is answered with "Quit
// Vorn, No Save"; the program must end there, with the quit's status and
// without going on with the format or asking again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "engine/format_page.h"
#include "model/report_error.h"
#include "model/report_watch.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "shell/menu_items.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"
#include "toolbox/dialogs.h"
#include "toolbox/files.h"
#include "toolbox/globals.h"

namespace {

constexpr const char *reentry_report = "format_page() called again while it runs";

QString out_folder;
int alerts_answered = 0;
int16_t (*planted_over)() = nullptr;

// Written at once: the process may end before the script's results are.
void mark(const char *line)
{
    QFile f(out_folder + "/marks");
    if (f.open(QIODevice::Append)) {
        f.write(line);
        f.write("\n");
    }
}

// The expected report is printed so that the parent does not take it for
// an unexpected one; any other internal or fatal report fails the test.
void watch_reports(int16_t level, const char *message)
{
    if (level == 4 && std::strcmp(message, reentry_report) == 0)
        std::fprintf(stderr, "expected re-entry report: %s\n", message);
    else
        std::fprintf(stderr, "report %d: %s\n", level, message);
}

// The fault: a pass of the format starts another format.
int16_t reentering_pass()
{
    mark("format_started_inside");
    format_page(current_page, 0);
    mark("format_went_on");
    return planted_over();
}

void click_quit_no_save()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
                if (button->isVisible() && button->text().remove('&') == "Quit Vorn, No Save") {
                    mark(++alerts_answered == 1 ? "quit_chosen" : "asked_again");
                    button->click();
                    return;
                }
}

bool answer_file_dialog(const SFDialogRequest &, char *path, size_t size)
{
    std::snprintf(path, size, "%s", (out_folder + "/piece.nif").toUtf8().constData());
    return true;
}

} // namespace

VORN_CHILD_SCRIPT(quit_inside_format_child)
{
    prepare_child_program("vorn-quit-inside-format-test-");
    out_folder = QString::fromUtf8(qgetenv("VORN_TEST_QUIT_INSIDE_FORMAT"));
    auto *s = new ScriptSteps(out_folder, 600);
    // The alert itself is shown and answered, as a user would.
    report_error_sink = nullptr;
    report_error_watch = watch_reports;
    sf_dialog_runner = answer_file_dialog;
    modal_idle_hook = click_quit_no_save;

    s->step([] { return program_shown(); }, 3);
    s->step([] {
        planted_over = format_pass_chain[1].run;
        format_pass_chain[1].run = reentering_pass;
        return true;
    });
    s->choose(FILE_MENU, file_item::EXPORT_NIFF);
    // Reached only when the program did not quit.
    s->step([] {
        mark("still_running");
        return true;
    }, 30);
    s->run_on_example();
}

TEST(QuitInsideFormat, QuitVornNoSaveEndsTheProgramAtOnce)
{
    QTemporaryDir work;
    QString errors;
    const int status =
        run_child_under_xvfb("quit_inside_format_child", "VORN_TEST_QUIT_INSIDE_FORMAT", work.path(), &errors);
    QFile f(work.filePath("marks"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << errors.toStdString();
    const QString marks = QString::fromUtf8(f.readAll());
    // The quit without saving ends with status 1, right inside the format.
    EXPECT_EQ(status, 1) << errors.toStdString();
    EXPECT_EQ(marks.toStdString(), "format_started_inside\nquit_chosen\n") << errors.toStdString();
    EXPECT_EQ(errors.count(reentry_report), 1) << errors.toStdString();
}

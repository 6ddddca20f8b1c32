// The long commands under a virtual X server, with the program's own event
// loop and timers: Save As, Export NIFF, Export MIDI, Print to a PDF file,
// Systems..., Save, Import MIDI and Import NIFF are chosen from the menu
// bar one after another, and key presses are queued as each
// starts, so that the loop's timer is due and input waits while the command
// polls for an interrupt. Each command must return (the script stalls
// otherwise), raise no report above level 2 and leave its file; with the
// piece then maximised, the loop must go idle. The last screen is
// kept as long_commands.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "model/alerts.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_items.h"
#include "shell/views.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"
#include "toolbox/dialogs.h"
#include "toolbox/files.h"
#include "toolbox/globals.h"
#include "toolbox/pass_guard.h"
#include "toolbox/printing.h"

namespace {

QString out_folder;
QString file_to_open;
int highest_report = 0;

int record_report(int16_t level, const char *message)
{
    std::fprintf(stderr, "report %d: %s\n", level, message);
    highest_report = std::max<int>(highest_report, level);
    return 2;  // Continue
}

// Save dialogs name a file of the kind asked for in the out folder; open
// dialogs the file the step chose.
bool answer_file_dialog(const SFDialogRequest &request, char *path, size_t size)
{
    QString chosen = file_to_open;
    if (request.save) {
        const QString filters = QString::fromUtf8(request.filters);
        chosen = out_folder + (filters.contains("*.nif")   ? "/piece.nif"
                               : filters.contains("*.mid") ? "/piece.mid"
                                                           : "/piece.vrn");
    }
    std::snprintf(path, size, "%s", chosen.toUtf8().constData());
    return true;
}

bool answer_print_dialog(PrintDialogRequest &request)
{
    request.printer->setOutputFormat(QPrinter::PdfFormat);
    request.printer->setOutputFileName(out_folder + "/piece.pdf");
    return true;
}

// Any dialog a command opens is answered OK; any question with its first
// button (Yes, Continue).
void answer_ok()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
                if (button->isVisible() && button->text().remove('&') == "OK") {
                    button->click();
                    return;
                }
}
AlertAnswer answer_first(const AlertView &alert)
{
    std::fprintf(stderr, "alert %d answered with its first button: %s\n", alert.alert_id, alert.text.c_str());
    return {1, false};
}

QMdiArea *document_area() { return static_cast<QMdiArea *>(G->hwndMDIClient); }
int documents_open() { return int(document_area()->subWindowList().size()); }

// Keys the user presses while the command runs.
void queue_input()
{
    QWidget *w = MusicWindow->hwnd;
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    }
}

struct Command {
    const char *name;
    int16_t menu, item;
    const char *opens;  // the file an Open dialog is given
    // Done: the command returned and its result is there.
    std::function<bool()> done;
};

} // namespace

VORN_CHILD_SCRIPT(long_commands_child)
{
    prepare_child_program("vorn-long-commands-test-");
    out_folder = QString::fromUtf8(qgetenv("VORN_TEST_LONG_COMMANDS"));
    auto *s = new ScriptSteps(out_folder, 1200);
    report_error_sink = record_report;
    sf_dialog_runner = answer_file_dialog;
    print_dialog_runner = answer_print_dialog;
    modal_idle_hook = answer_ok;
    alert_hook = answer_first;

    auto written = [](const char *name) {
        return [name] { return QFileInfo(out_folder + "/" + name).size() > 0; };
    };
    auto returned = [] { return true; };
    const Command commands[] = {
        {"save_as", FILE_MENU, file_item::SAVE_AS, nullptr, written("piece.vrn")},
        {"export_niff", FILE_MENU, file_item::EXPORT_NIFF, nullptr, written("piece.nif")},
        {"export_midi", FILE_MENU, file_item::EXPORT_MIDI, nullptr, written("piece.mid")},
        {"print", FILE_MENU, file_item::PRINT, nullptr, written("piece.pdf")},
        {"systems", PAGE_MENU, page_item::SYSTEMS, nullptr, returned},
        {"save", FILE_MENU, file_item::SAVE, nullptr, written("piece.vrn")},
        {"import_midi", FILE_MENU, file_item::IMPORT_MIDI, "piece.mid", returned},
        {"import_niff", FILE_MENU, file_item::IMPORT_NIFF, "piece.nif", returned},
    };
    s->step([] { return program_shown(); }, 3);
    for (const Command &c : commands) {
        // Systems... works from the insertion point.
        if (c.item == page_item::SYSTEMS)
            s->step([] {
                click_on(placed_note(0));
                return true;
            }, 3);
        s->step([=] {
            file_to_open = c.opens ? out_folder + "/" + c.opens : QString();
            highest_report = 0;
            s->note(c.name, item_enabled(c.menu, c.item) ? "enabled" : "disabled");
            return true;
        });
        s->choose(c.menu, c.item, [s] {
            queue_input();
            s->mark_reformat();
        });
        s->step([=] {
            answer_ok();  // a dialog that runs a loop of its own
            if (pass_guard_depth() != 0 || !s->reformatted() || !c.done())
                return false;
            s->note((std::string(c.name) + "_report").c_str(), QString::number(highest_report));
            return true;
        });
    }
    // Every piece maximised; then the loop must rest.
    static uint64_t passes_before = 0;
    s->step([] {
        for (QMdiSubWindow *sub : document_area()->subWindowList())
            sub->showMaximized();
        return true;
    }, 10);
    s->step([] {
        passes_before = event_loop_passes;
        return true;
    }, 20);
    s->step([s] {
        s->note("documents", QString::number(documents_open()));
        s->note("idle_passes", QString::number(event_loop_passes - passes_before));
        s->note("formatting", QString::number(PARTIALLY_FORMATTED));
        s->grab("long_commands.png");
        return true;
    });
    s->run_on_example();
}

TEST(LongCommands, EachReturnsWithoutReportsAndTheProgramGoesIdle)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("long_commands_child", "VORN_TEST_LONG_COMMANDS", work.path(), &errors), 0)
        << errors.toStdString();
    keep_child_files(work.path(), "", {"long_commands.png"});
    auto results = read_child_results(work.filePath("results"));
    for (const char *name : {"save_as", "export_niff", "export_midi", "print", "systems", "save", "import_midi",
                             "import_niff"}) {
        EXPECT_EQ(results[name].toStdString(), "enabled") << name;
        const QString level = results[std::string(name) + "_report"];
        EXPECT_TRUE(!level.isEmpty() && level.toInt() <= 2) << name << " " << level.toStdString() << "\n"
                                                            << errors.toStdString();
    }
    EXPECT_GE(results["documents"].toInt(), 1);
    EXPECT_EQ(results["formatting"].toStdString(), "0");
    // 2 s of an idle loop: a pass every 50 ms at most, not one after another.
    EXPECT_LT(results["idle_passes"].toInt(), 60) << errors.toStdString();
}

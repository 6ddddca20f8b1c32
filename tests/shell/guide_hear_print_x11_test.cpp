// The README guide's Hearing and Printing steps as a new user takes them,
// under a virtual X server on a machine without a sound card: Hear > Hear...
// with the parts it offers plays through the built-in synthesizer, which
// finds no sound output, so the user is told once why nothing is heard;
// then File > Print..., printed to a file, writes a PDF of the page.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>

#include "midi/playback.h"
#include "model/report_error.h"
#include "shell/menu_bar.h"
#include "shell/menu_items.h"
#include "support/dialog_driver.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"
#include "toolbox/globals.h"
#include "toolbox/midi_devices.h"
#include "toolbox/pass_guard.h"
#include "toolbox/printing.h"
#include "toolbox/utility.h"

namespace {

QString out_folder;
int highest_report = 0;
int unheard_messages = 0;
QString messages;

int record_report(int16_t level, const char *message)
{
    std::fprintf(stderr, "report %d: %s\n", level, message);
    highest_report = std::max<int>(highest_report, level);
    return 2; // Continue
}

void record_message(const char *, const char *text)
{
    std::fprintf(stderr, "message: %s\n", text);
    if (std::string(text) == nothing_heard_text)
        ++unheard_messages;
    messages += QString::fromUtf8(text).section('\n', 0, 0) + " | ";
}

// The print dialog answered with the whole piece printed to a file.
bool answer_print_dialog(PrintDialogRequest &request)
{
    request.printer->setOutputFormat(QPrinter::PdfFormat);
    request.printer->setOutputFileName(out_folder + "/guide.pdf");
    request.selection = false;
    return true;
}

} // namespace

VORN_CHILD_SCRIPT(guide_hear_print_child)
{
    prepare_child_program("vorn-guide-hear-print-test-");
    out_folder = QString::fromUtf8(qgetenv("VORN_TEST_GUIDE"));
    auto *s = new ScriptSteps(out_folder, 1200);
    report_error_sink = record_report;
    output_msg_sink = record_message;
    print_dialog_runner = answer_print_dialog;
    auto *answers = new DialogDriver;
    s->step([] { return program_shown(); }, 3);
    // The output Hear > MIDI Output checks.
    s->step([=] {
        s->note("output", item_label(MIDI_OUTPUT_MENU, int16_t(G->midiOutDevice + 2)));
        return true;
    });
    // The Hear dialog's OK, with the parts it has chosen.
    s->choose(HEAR_MENU, hear_item::HEAR, [=] { answers->click(1); });
    s->step([=] { return answers->pending() == 0 && !is_hearing(); }, 10);
    s->choose(FILE_MENU, file_item::PRINT);
    s->step([=] {
        if (pass_guard_depth() != 0 || QFileInfo(out_folder + "/guide.pdf").size() <= 0)
            return false;
        s->note("unheard", QString::number(unheard_messages));
        s->note("messages", messages);
        s->note("report", QString::number(highest_report));
        return true;
    }, 5);
    s->run_on_example();
}

TEST(Guide, HearTellsWhyNothingIsHeardAndPrintWritesAPdf)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("guide_hear_print_child", "VORN_TEST_GUIDE", work.path(), &errors), 0)
        << errors.toStdString();
    auto results = read_child_results(work.filePath("results"));
    // The default output plays through the built-in synthesizer, whose
    // message it is.
    EXPECT_EQ(results["output"].toStdString(), "MIDI MAPPER") << "the output a fresh start plays through";
    EXPECT_EQ(results["unheard"].toInt(), 1) << results["messages"].toStdString();
    EXPECT_LE(results["report"].toInt(), 2) << errors.toStdString();

    QFile pdf(work.filePath("guide.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // The example's one page.
    EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]")), 1);
    keep_child_files(work.path(), "guide_", {"guide.pdf"});
}

// `vorn piece.nif` under a virtual X server: a child run of this test
// program writes a small NIFF file, starts the program on it, answers the
// import options with OK, and grabs the screen once the imported piece's
// first page is shown. The picture is kept as niff_command_line.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>

#include "files.nif/niffio_writer.h"
#include "model/view_state.h"
#include "niff_fixture.h"
#include "shell/startup.h"
#include "support/dialog_driver.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"
#include "toolbox/dialogs.h"
#include "toolbox/globals.h"
#include "shell/views.h"
#include "engine/screen_map.h"
#include "model/kinds.h"

namespace {

// The import options dialog is answered OK as soon as it waits.
void answer_ok()
{
    if (auto *ok = qobject_cast<QAbstractButton *>(DialogDriver::item(1)))
        ok->click();
}

} // namespace

VORN_CHILD_SCRIPT(niff_command_line_child)
{
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_NIFF_COMMAND_LINE")), 300);
    const std::string file = (s->out + "/piece.nif").toStdString();
    const auto bytes = write_niff({}, [] {
        niff_one_staff([] {
            niff_measure(0, 1);
            NIFFIOchunkClef(clefshapeGclef, 2, clefoctNoNumber);
            NIFFIOchunkTimeSignature(4, 4);
            for (SHORT beat = 0; beat < 4; ++beat) {
                niff_event(beat, 4);
                niff_note(SIGNEDBYTE(beat * 2));
            }
            niff_measure(1, 1);
        });
    });
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
    prepare_child_program("vorn-niff-command-line-test-");
    modal_idle_hook = answer_ok;
    s->step([] { return program_shown(); }, 5);
    s->step([=] {
        s->grab("niff_command_line.png");
        int notes = 0;
        for (Node n = piece_start[0]; n; n = next(n))
            notes += raw_kind(n) == NOTE;
        s->note("found", QString("%1 %2").arg(voice_count).arg(notes));
        return true;
    });
    s->start();
    char program[] = "vorn";
    std::string argument = file;
    char *argv[] = {program, argument.data(), nullptr};
    WinMain(2, argv);
    std::_Exit(6);
}

TEST(NiffCommandLine, APieceNamedOnTheCommandLineIsImportedAndShown)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("niff_command_line_child", "VORN_TEST_NIFF_COMMAND_LINE", work.path(), &errors),
              0)
        << errors.toStdString();
    keep_child_files(work.path(), "", {"niff_command_line.png"});
    ASSERT_FALSE(QImage(work.filePath("niff_command_line.png")).isNull()) << errors.toStdString();
    EXPECT_EQ(read_child_results(work.filePath("results"))["found"].toStdString(), "1 4") << errors.toStdString();
}

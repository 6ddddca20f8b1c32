// `vorn piece.nif` under a virtual X server: a child run of this test
// program writes a small NIFF file, starts the program on it, answers the
// import options with OK, and grabs the screen once the imported piece's
// first page is shown. The picture is kept as niff_command_line.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <fstream>

#include "files.nif/niffio_writer.h"
#include "model/changed_flags.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "niff_fixture.h"
#include "shell/event_loop.h"
#include "shell/startup.h"
#include "support/dialog_driver.h"
#include "support/xvfb_child.h"
#include "toolbox/dialogs.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"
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
    const QByteArray shot_path = qgetenv("VORN_TEST_NIFF_SHOT");
    const std::string file = (shot_path + ".nif").toStdString();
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
    auto *watch = new QTimer;
    auto *ticks = new int(0), *settled = new int(0);
    QObject::connect(watch, &QTimer::timeout, [=] {
        if (++*ticks > 300) {
            std::fprintf(stderr, "the imported piece was not shown\n");
            std::_Exit(5);
        }
        const bool shown = MusicWindow && voice_count > 0 && !PARTIALLY_FORMATTED && event_loop_passes > 3;
        if (!shown || ++*settled < 5)
            return;
        watch->stop();
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(QString::fromUtf8(shot_path));
        int notes = 0;
        for (Node n = piece_start[0]; n; n = next(n))
            notes += raw_kind(n) == NOTE;
        QFile found(QString::fromUtf8(shot_path) + ".found");
        found.open(QIODevice::WriteOnly);
        found.write(QString("%1 %2\n").arg(voice_count).arg(notes).toUtf8());
        found.close();
        std::_Exit(0);
    });
    watch->start(100);
    char program[] = "vorn";
    std::string argument = file;
    char *argv[] = {program, argument.data(), nullptr};
    WinMain(2, argv);
    std::_Exit(6);
}

TEST(NiffCommandLine, APieceNamedOnTheCommandLineIsImportedAndShown)
{
    QTemporaryDir work;
    const QString shot_path = work.filePath("niff_command_line.png");
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("niff_command_line_child", "VORN_TEST_NIFF_SHOT", shot_path, 60000, &errors), 0)
        << errors.toStdString();
    QImage shot(shot_path);
    ASSERT_FALSE(shot.isNull()) << errors.toStdString();
    QDir(qEnvironmentVariable("VORN_TEST_OUTPUT")).mkpath(".");
    shot.save(QDir(qEnvironmentVariable("VORN_TEST_OUTPUT")).filePath("niff_command_line.png"));
    QFile found(shot_path + ".found");
    ASSERT_TRUE(found.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(found.readAll()).trimmed().toStdString(), "1 4") << errors.toStdString();
}

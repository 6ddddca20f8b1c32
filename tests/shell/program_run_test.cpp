// The whole start-up in a child run of this test program: the loop runs,
// Exit ends the program with status 0 after writing the settings file; a
// fatal error ends it with status 1 and writes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "model/report_error.h"
#include "shell/event_loop.h"
#include "shell/prefs.h"
#include "shell/startup.h"
#include "support/xvfb_child.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"

namespace {

// Child side: how the run ends, chosen by the parent.
struct ChildRun {
    int exit_code;
    QString settings; // the settings file afterwards, "" when none
    QString errors;
    QString output;
    bool registered; // the desktop entry was written
};

// The settings file's folder is a fresh one unless the run is given one.
// The run's first argument, when given, is handed to the program's start.
ChildRun run_child(const char *ending, const QString &config_folder = {}, const QString &argument = {})
{
    QTemporaryDir fresh, runtime, data;
    const QString config = config_folder.isEmpty() ? fresh.path() : config_folder;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VORN_TEST_STARTUP_ENDING", ending);
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("XDG_DATA_HOME", data.path()); // the file types are registered there
    env.insert("VORN_TEST_MAY_EXIT", "1");
    env.insert("VORN_TEST_STARTUP_ARGUMENT", argument);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StartupChild.RunsUntilItEnds"});
    EXPECT_TRUE(child.waitForStarted(60000));
    EXPECT_TRUE(child.waitForFinished(600000));
    QFile settings(config + "/Vorn/VORN.INI");
    ChildRun run{child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1, "",
                 QString::fromUtf8(child.readAllStandardError()), QString::fromUtf8(child.readAllStandardOutput()),
                 QFile::exists(data.path() + "/applications/vorn.desktop")};
    if (settings.open(QIODevice::ReadOnly))
        run.settings = QString::fromUtf8(settings.readAll());
    return run;
}

} // namespace

TEST(StartupChild, RunsUntilItEnds)
{
    QByteArray ending = qgetenv("VORN_TEST_STARTUP_ENDING");
    if (ending.isEmpty())
        GTEST_SKIP() << "run by ProgramRun only";
    prepare_child_program("vorn-startup-test-");
    // Ends the run once the loop has made a few passes (start-up under a
    // real X server takes a while) and, for a plain exit, once the file
    // types the start registers after the first page are written; a loop
    // that never gets there is a failure.
    auto *watch = new QTimer;
    auto *waited = new int(0);
    const QString entry = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/vorn.desktop";
    QObject::connect(watch, &QTimer::timeout, [watch, waited, ending, entry] {
        const bool registered = ending != "exit" || QFile::exists(entry);
        if (event_loop_passes < 3 || !G->hwndFrame || !registered) {
            if (++*waited > 1200) {
                std::fprintf(stderr, registered ? "the event loop is not running\n"
                                                : "the file types were not registered\n");
                std::_Exit(5);
            }
            return;
        }
        watch->stop();
        std::fprintf(stderr, "started with metrochan %d\n", prefs.metrochan);
        if (QApplication::activeWindow() == G->hwndFrame)
            std::fprintf(stderr, "the frame is active\n");
        if (ending == "change")
            prefs.metrochan = 7; // as a settings dialog would
        if (ending == "exit" || ending == "change")
            G->hwndFrame->close(); // the frame's close box is File > Exit
        else
            report_error(3, "Failure to allocate tie_struct array in main");
    });
    watch->start(100);
    char program[] = "vorn";
    QByteArray argument = qgetenv("VORN_TEST_STARTUP_ARGUMENT");
    char *argv[] = {program, argument.isEmpty() ? nullptr : argument.data(), nullptr};
    if (ending == "options")
        std::_Exit(WinMain(2, argv)); // returns at once, without a window
    WinMain(argument.isEmpty() ? 1 : 2, argv);
    std::_Exit(6); // never reached: the program ends in quit_application
}

TEST(ProgramRun, ExitWritesTheSettingsFileAndEndsWithZero)
{
    ChildRun run = run_child("exit");
    EXPECT_EQ(run.exit_code, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("the frame is active")) << "keys reach the program without a click";
    EXPECT_TRUE(run.settings.contains("[Windows]")) << run.settings.toStdString();
    EXPECT_TRUE(run.settings.contains("frame_pos=")) << run.settings.toStdString();
    EXPECT_TRUE(run.registered) << "the start registers the file types";
}

TEST(ProgramRun, FatalErrorEndsWithoutWritingTheSettingsFile)
{
    ChildRun run = run_child("fatal");
    EXPECT_EQ(run.exit_code, 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("report 3: Failure to allocate tie_struct")) << run.errors.toStdString();
    EXPECT_EQ(run.settings, "");
}

TEST(ProgramRun, OptionsPrintTheUsageAndEndWithoutAWindow)
{
    const char *usage = "Usage: vorn [piece.vrn | settings.ini]";
    for (const char *help : {"--help", "-h"}) {
        ChildRun run = run_child("options", {}, help);
        EXPECT_EQ(run.exit_code, 0) << help << run.errors.toStdString();
        EXPECT_TRUE(run.output.contains(usage)) << help << run.output.toStdString();
        EXPECT_EQ(run.settings, "");
    }
    // An option the program does not know is no file name to look for.
    for (const char *unknown : {"--version", "-x"}) {
        ChildRun run = run_child("options", {}, unknown);
        EXPECT_EQ(run.exit_code, 2) << unknown;
        EXPECT_TRUE(run.errors.contains(QString("unknown option '%1'").arg(unknown))) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(usage)) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains("was not found")) << run.errors.toStdString();
        EXPECT_FALSE(run.output.contains(usage));
        EXPECT_EQ(run.settings, "");
    }
}

TEST(ProgramRun, AFileThatIsNoPieceIsNamed)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/notes.txt";
    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("These are not notes.\n");
    text.close();
    ChildRun run = run_child("exit", {}, path);
    EXPECT_EQ(run.exit_code, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("\"" + path + "\": This is not a Vorn music file.")) << run.errors.toStdString();
}

TEST(ProgramRun, SettingsSurviveExitAndTheNextStart)
{
    QTemporaryDir config;
    ASSERT_TRUE(QDir().mkpath(config.path() + "/Vorn"));
    QFile given(config.path() + "/Vorn/VORN.INI");
    ASSERT_TRUE(given.open(QIODevice::WriteOnly));
    given.write("[Windows]\nversion=7.25\n[Colors]\nuser[5]=1 2 3\n[Commands]\n^Q=0x0201\n[Mine]\nkept=1\n");
    given.close();

    ChildRun run = run_child("change", config.path());
    EXPECT_EQ(run.exit_code, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("started with metrochan 0")) << run.errors.toStdString();
    for (const char *kept : {"user[5]=1 2 3", "^Q=0x0201", "[Mine]\nkept=1", "metrochan=7", "version=7.25"})
        EXPECT_TRUE(run.settings.contains(kept)) << kept << " in " << run.settings.toStdString();

    run = run_child("exit", config.path());
    EXPECT_EQ(run.exit_code, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("started with metrochan 7")) << run.errors.toStdString();
}

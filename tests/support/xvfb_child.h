#pragma once
// Whole-program tests under a virtual X server: the test re-runs its own
// binary under xvfb-run, where a child test starts the program on the
// bundled example with a script (a timer it set up) that checks the screen,
// writes what it found into a folder and ends the process.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

#include "toolbox/startup.h"

// In the child: starts the program on examples/example.vrn; the script's
// timer ends the process. Reaching the end means the program quit first.
inline void run_example_program()
{
    QByteArray piece = qgetenv("VORN_SOURCE_DIR") + "/examples/example.vrn";
    char program[] = "vorn";
    char *argv[] = {program, piece.data(), nullptr};
    WinMain(2, argv);
    std::_Exit(6);
}

// In the parent: runs the child tests of filter under xvfb-run on a
// 1280x1024 screen with fresh settings, script_var set to value; the
// child's exit code, its error output in *errors.
inline int run_child_under_xvfb(const QString &xvfb, const char *script_var, const QString &value,
                                const char *filter, int timeout_ms, QString *errors)
{
    QTemporaryDir config, runtime;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(script_var, value);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("XDG_DATA_HOME", config.path() + "/data");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("VORN_TEST_MAY_EXIT", "1");
    child.setProcessEnvironment(env);
    child.start(xvfb, {"-a", "-s", "-screen 0 1280x1024x24", QCoreApplication::applicationFilePath(),
                       QString("--gtest_filter=") + filter});
    EXPECT_TRUE(child.waitForStarted(5000));
    EXPECT_TRUE(child.waitForFinished(timeout_ms)) << filter << " did not end in time";
    *errors = QString::fromUtf8(child.readAllStandardError());
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

/*
 * Runs a test's script in a second process and brings its outcome back. The parent starts its own
 * binary again under xvfb-run, with environment variables that name the script and pass it a
 * value; the child looks the script up in a registry filled before main. Exit codes, lines on the
 * error output and a results file are the only ways back to the parent.
 */
#include "support/xvfb_child.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "model/report_error.h"
#include "shell/startup.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"

#include "support/internal_reports.h"

namespace {
// The parent reads the level back from the "report %d:" at the start of the line, so this format
// and the sscanf in run_child_under_xvfb must change together.
int print_report(int16_t level, const char *message)
{
    std::fprintf(stderr, "report %d: %s\n", level, message);
    return 2;
}

void print_message(const char *caption, const char *text) { std::fprintf(stderr, "%s: %s\n", caption, text); }

// The map is built on first use, because the registrars are static objects in other source files
// and may run before a plain global here is constructed. A name registered twice keeps the later
// script.
std::map<std::string, ChildScript> &child_scripts()
{
    static std::map<std::string, ChildScript> scripts;
    return scripts;
}
} // namespace

ChildScriptRegistrar::ChildScriptRegistrar(const char *name, ChildScript script) { child_scripts()[name] = script; }

int run_child_script(const char *name)
{
    auto found = child_scripts().find(name);
    if (found == child_scripts().end()) {
        std::fprintf(stderr, "no child script named %s in this test program\n", name);
        return 5;
    }
    found->second();
    std::fprintf(stderr, "child script %s returned without ending the process\n", name);
    return 7;
}

void prepare_child_program(const char *instance_prefix)
{
    const QByteArray fonts = qgetenv("VORN_SOURCE_DIR") + "/fonts";
    const char *folders[] = {fonts.constData()};
    set_font_folders(folders, 1);
    report_error_sink = print_report;
    output_msg_sink = print_message;
    single_instance_set_name((instance_prefix + QByteArray::number(QCoreApplication::applicationPid())).constData());
}

void run_example_program()
{
    QByteArray piece = qgetenv("VORN_SOURCE_DIR") + "/examples/example.vrn";
    char program[] = "vorn";
    char *argv[] = {program, piece.data(), nullptr};
    WinMain(2, argv);
    // Code 6 tells a program that quit by itself from an unknown script (5) and a script that
    // returned (7). _Exit skips the atexit handlers and static destructors.
    std::_Exit(6);
}

int run_child_under_xvfb(const char *child, const char *script_var, const QString &value, QString *errors)
{
    const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
    if (xvfb.isEmpty()) {
        *errors = "xvfb-run is not installed (tools/packages.txt lists xvfb)";
        return -1;
    }
    // Both folders are deleted when this function returns, so no settings carry over from one run
    // to the next.
    QTemporaryDir config, runtime;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VORN_TEST_CHILD", child);
    env.insert(script_var, value);
    // The test program's main picks the offscreen platform only when this variable is empty, so
    // xcb stands in the child.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("XDG_DATA_HOME", config.path() + "/data");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("VORN_TEST_MAY_EXIT", "1");
    process.setProcessEnvironment(env);
    // With -a, xvfb-run looks for a free display number, so runs side by side don't collide.
    process.start(xvfb, {"-a", "-s", "-screen 0 1280x1024x24", QCoreApplication::applicationFilePath()});
    // The child's script ends it when a step stalls; this deadline only
    // stops a child that hangs, long enough for a busy machine to stretch
    // a run several times over.
    const int deadline = 10 * 60 * 1000;
    if (!process.waitForStarted(60000) || !process.waitForFinished(deadline)) {
        process.kill();
        process.waitForFinished(5000);
        *errors = QString("%1 did not run to its end in time\n").arg(child) + QString::fromUtf8(process.readAllStandardError());
        return -1;
    }
    *errors = QString::fromUtf8(process.readAllStandardError());
    // The child prints its reports; an internal or fatal one fails the test
    // as it would in the test program itself.
    for (const QString &line : errors->split('\n')) {
        // "report 3: text" yields level 3; a line of another shape doesn't make sscanf return 1
        // and is passed over.
        int level = 0;
        if (std::sscanf(line.toUtf8().constData(), "report %d:", &level) == 1 && internal_report_level(int16_t(level)))
            ADD_FAILURE() << child << ": " << line.toStdString();
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

std::map<std::string, QString> read_child_results(const QString &path)
{
    std::map<std::string, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
        // The key ends at the first space: "box 10 20 30 40" gives "box" and "10 20 30 40". Lines
        // without a space, such as the empty one after the last newline, are skipped.
        int space = line.indexOf(' ');
        if (space > 0)
            out[line.left(space).toStdString()] = line.mid(space + 1);
    }
    return out;
}

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/dialog_driver.h"
#include "support/internal_reports.h"
#include "support/xvfb_child.h"

// Sanitizer settings for every test program: leaks are reported, but not
// the caches the platform libraries keep for the life of the process. The
// sanitizer runtimes look these up by name.
extern "C" const char *__asan_default_options();
extern "C" const char *__ubsan_default_options();
extern "C" const char *__lsan_default_suppressions();
extern "C" const char *__tsan_default_suppressions();
extern "C" const char *__asan_default_options() { return "detect_leaks=1"; }
extern "C" const char *__ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libdbus\nleak:libglib\n";
}

// Qt is not built with ThreadSanitizer: its own worker threads (font and
// platform services) look racy to an instrumented program. Races in our code
// still show, as long as one of their frames is ours alone. The same holds
// for the synthesizer library and its OpenMP worker threads.
extern "C" const char *__tsan_default_suppressions()
{
    return "race:libQt6Core\nrace:libQt6Gui\nrace:libQt6Widgets\nrace:libfontconfig\nrace:libglib\n"
           "race:libgomp\nrace:libfluidsynth\n";
}

// A test that ends the process (a quit command answered by mistake) would
// otherwise end the run with exit code 0 and hide every later failure.
namespace {
bool test_running = false;
struct RunningFlag : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { test_running = true; }
    void OnTestEnd(const ::testing::TestInfo &) override { test_running = false; }
};
// A dialog that still stands when a test has ended would stand in front in
// every later test of the same program, and their failures would name it:
// it is closed here, and a test that passed while leaving it fails.
struct DialogsLeftOpen : ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        const bool failed = info.result()->Failed();
        const std::vector<std::string> closed =
            close_dialogs_left_open(nullptr, failed ? "after a failed test" : "after a test");
        if (!failed)
            for (const std::string &name : closed)
                ADD_FAILURE() << "the test left the " << name << " open";
    }
};
void exit_guard()
{
    if (test_running) {
        std::fprintf(stderr, "test program exited in the middle of a test\n");
        std::_Exit(1);
    }
}
} // namespace

// Every test program runs with a QApplication on the offscreen platform so
// that toolbox code (fonts, images, widgets) behaves as in the program.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VORN_SOURCE_DIR"))
        qputenv("VORN_SOURCE_DIR", VORN_SOURCE_DIR_DEFAULT);
    if (qEnvironmentVariableIsEmpty("VORN_TEST_OUTPUT"))
        qputenv("VORN_TEST_OUTPUT", VORN_TEST_OUTPUT_DEFAULT);
    QDir().mkpath(qEnvironmentVariable("VORN_TEST_OUTPUT"));
    QApplication app(argc, argv);
    // A whole-program test's child: the script runs instead of the tests.
    if (const char *child = std::getenv("VORN_TEST_CHILD"); child && *child)
        return run_child_script(child);
    bool death_test_child = false;
    for (int i = 1; i < argc; ++i)
        if (std::strstr(argv[i], "internal_run_death_test"))
            death_test_child = true;
    ::testing::InitGoogleTest(&argc, argv);
    fail_tests_on_internal_reports();
    // Appended: its end of a test comes before the printer's.
    ::testing::UnitTest::GetInstance()->listeners().Append(new DialogsLeftOpen);
    if (!death_test_child && qEnvironmentVariableIsEmpty("VORN_TEST_MAY_EXIT")) {
        ::testing::UnitTest::GetInstance()->listeners().Append(new RunningFlag);
        std::atexit(exit_guard);
    }
    return RUN_ALL_TESTS();
}

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

// Sanitizer settings for every test program: leaks are reported, but not
// the caches the platform libraries keep for the life of the process.
extern "C" const char *__asan_default_options() { return "detect_leaks=1"; }
extern "C" const char *__ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libdbus\nleak:libglib\n";
}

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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

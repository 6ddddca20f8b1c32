#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "model/report_watch.h"
#include "shell/startup.h"
#include "toolbox/heap_pages.h"

namespace {
// Scenario runs drive the program as a user does and cannot see an alert's
// level: an internal or fatal report ends the run at once, printed. The
// user's messages are printed too, so that a run can check what they say.
void exit_on_internal_report(int16_t level, const char *message)
{
    if (level == 0)
        return;
    if (level == 2) {
        std::fprintf(stderr, "vorn: message: %s\n", message);
        std::fflush(stderr);
        return;
    }
    std::fprintf(stderr, "vorn: internal report, level %d: %s\n", level, message);
    std::fflush(stderr);
    std::_Exit(70);
}
} // namespace

int main(int argc, char **argv)
{
    // Before the toolkit, which needs a display the usage does not.
    if (int status = usage_exit_status(argc, argv); status >= 0)
        return status;
    if (std::getenv("VORN_EXIT_ON_INTERNAL_REPORT"))
        report_error_watch = exit_on_internal_report;
    keep_pictures_in_a_huge_page_heap();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vorn");
    QApplication::setQuitOnLastWindowClosed(false);
    return WinMain(argc, argv);
}

#include <QApplication>

#include "shell/startup.h"

int main(int argc, char **argv)
{
    // Before the toolkit, which needs a display the usage does not.
    if (int status = usage_exit_status(argc, argv); status >= 0)
        return status;
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vorn");
    QApplication::setQuitOnLastWindowClosed(false);
    return WinMain(argc, argv);
}

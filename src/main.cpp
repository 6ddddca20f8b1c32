#include <QApplication>

#include "shell/startup.h"

int main(int argc, char **argv)
{
    // Before the toolkit, which needs a display the usage does not.
    if (print_usage_if_asked(argc, argv))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vorn");
    QApplication::setQuitOnLastWindowClosed(false);
    return WinMain(argc, argv);
}

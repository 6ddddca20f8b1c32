#include <QApplication>

#include "shell/startup.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vorn");
    QApplication::setQuitOnLastWindowClosed(false);
    return WinMain(argc, argv);
}

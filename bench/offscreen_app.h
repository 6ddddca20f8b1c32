#pragma once
// The application object the toolbox benchmarks draw and edit under, on the
// offscreen platform so that no screen is needed.
#include <QApplication>

inline QApplication &offscreen_app()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: destroyed among the static objects at exit, it
    // crashed removing the application fonts after Qt's own statics had gone.
    static QApplication *instance = new QApplication(argc, argv);
    return *instance;
}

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
    static QApplication instance(argc, argv);
    return instance;
}

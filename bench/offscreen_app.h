#pragma once
// The application object the toolbox benchmarks draw and edit under, on the
// offscreen platform so that no screen is needed.
#include "toolbox/heap_pages.h"

#include <QApplication>
#include <QDir>
#include <QString>

inline QApplication &offscreen_app()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The heap as the program keeps it, so that pages are drawn into the
    // same kind of memory as there.
    static const bool heap = keep_pictures_in_a_huge_page_heap();
    (void)heap;
    // Never destroyed: destroyed among the static objects at exit, it
    // crashed removing the application fonts after Qt's own statics had gone.
    static QApplication *instance = new QApplication(argc, argv);
    return *instance;
}

// The source tree (its fonts), from VORN_SOURCE_DIR or where this file lies
// (a relative path is the compiler's, from the build folder, which holds
// the benchmark's folder).
inline QString source_folder()
{
    QString here = QString::fromUtf8(__FILE__);
    here.truncate(here.lastIndexOf("/bench/"));
    if (QDir::isRelativePath(here) && QCoreApplication::instance())
        here = QDir(QCoreApplication::applicationDirPath() + "/..").filePath(here);
    return qEnvironmentVariable("VORN_SOURCE_DIR", QDir::cleanPath(here));
}

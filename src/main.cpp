#include <QApplication>
#include <QMainWindow>

// Start-up proper (the toolbox layer, the shell's main and its event loop)
// replaces this frame as those parts arrive.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vorn");
    QMainWindow frame;
    frame.setWindowTitle("Vorn");
    frame.resize(800, 600);
    frame.show();
    return app.exec();
}

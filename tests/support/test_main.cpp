#include <gtest/gtest.h>

#include <QApplication>

// Every test program runs with a QApplication on the offscreen platform so
// that toolbox code (fonts, images, widgets) behaves as in the program.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Test main: one QApplication for the whole test program, so widget, timer and socket tests
// run on a real event loop. Without a display the offscreen platform is used.
#include <QApplication>
#include <gtest/gtest.h>

#include "TestNetwork.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    markTestNetwork();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName("skelmar");
    return RUN_ALL_TESTS();
}

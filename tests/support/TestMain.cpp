// Test main: one QApplication for the whole test program, so widget, timer and socket tests
// run on a real event loop. Without a display the offscreen platform is used.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests talk only to this machine and to namespaces they made: the router search refuses to
    // go out of the machine's own network namespace (this and every program a test starts).
    qputenv("SKELMAR_TEST_NETWORK", "loopback");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName("skelmar");
    return RUN_ALL_TESTS();
}

// Test main of the programs that link no widgets: one QCoreApplication for the whole program,
// so timer and socket tests run on a real event loop.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Tests talk only to this machine and to namespaces they made: the router search refuses to
    // go out of the machine's own network namespace (this and every program a test starts).
    qputenv("SKELMAR_TEST_NETWORK", "loopback");
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("skelmar");
    return RUN_ALL_TESTS();
}

// Test main of the programs that link no widgets: one QCoreApplication for the whole program,
// so timer and socket tests run on a real event loop.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "TestNetwork.h"

int main(int argc, char** argv)
{
    markTestNetwork();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("skelmar");
    return RUN_ALL_TESTS();
}

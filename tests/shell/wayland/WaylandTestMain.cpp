// Test main of the Wayland tests: the program's QApplication comes up inside a Wayland session
// of its own, as Skelmar does on a Wayland desktop. When the session cannot be had, Qt runs
// offscreen and every test fails with the reason (a missing compositor must not pass).
#include "WaylandSession.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<WaylandSession> session;
    // Listing the tests (ctest's discovery) needs no session.
    if (!GTEST_FLAG_GET(list_tests)) {
        session = std::make_unique<WaylandSession>();
        if (session->start())
            session->enter();
        else
            qputenv("QT_QPA_PLATFORM", "offscreen");
        WaylandSession::setCurrent(session.get());
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName("skelmar");
        status = RUN_ALL_TESTS();
    }
    WaylandSession::setCurrent(nullptr);
    return status;
}

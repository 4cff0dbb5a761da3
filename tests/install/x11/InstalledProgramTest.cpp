// The installed program starts like any desktop program: its main window comes up under the X
// server and closes when asked.
#include "../InstallFixture.h"
#include "support/X11Client.h"

#include <QDeadlineTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace installtest;

TEST(InstalledProgram, StartsAndShowsItsWindow)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (scripts/test runs this under xvfb-run)";
    QTemporaryDir prefix, home;
    ASSERT_EQ(installInto(prefix.path()), QString());

    QProcess program;
    // SKELMAR_HOME points at an empty temporary folder, and WINEPREFIX at a folder inside it that
    // is never created. Removing QT_QPA_PLATFORM keeps a platform set in the test environment from
    // overriding the X server named by DISPLAY.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SKELMAR_HOME", home.path());
    env.insert("WINEPREFIX", home.filePath("no-wine"));
    env.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(env);
    program.start(prefix.filePath("bin/skelmar"), {});
    ASSERT_TRUE(program.waitForStarted());
    quint64 window = 0;
    // Polls every 100 ms, for up to 30 s, for a window of this process with that title. It stops
    // early if the program exits.
    for (QDeadlineTimer deadline(30000); !window && !deadline.hasExpired() && program.state() == QProcess::Running;) {
        window = x11client::windowOfProcess(program.processId(), "Skelmar v1.21");
        if (!window)
            QTest::qWait(100);
    }
    ASSERT_NE(window, 0u) << program.readAllStandardError().toStdString();

    // After the close request the program must end by itself within 30 s, with exit code 0.
    ASSERT_TRUE(x11client::askToClose(window));
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

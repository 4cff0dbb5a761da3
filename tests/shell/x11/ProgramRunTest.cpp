// The real program under an X server: one copy per home, and what closing it leaves behind.
#include "support/PeFixture.h"
#include "support/X11Client.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The program's main window: found by title and by the process that owns it, so that windows of
// other programs on the same X server never get in the way.
quint64 waitForWindow(const QProcess& process)
{
    for (int i = 0; i < 300; ++i) {
        if (const quint64 id = x11client::windowOfProcess(process.processId(), "Skelmar v1.21"))
            return id;
        QTest::qWait(100);
    }
    return 0;
}

QProcessEnvironment environmentFor(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SKELMAR_HOME", home);
    env.remove("QT_QPA_PLATFORM");
    env.insert("WINEPREFIX", home + "/no-wine");
    return env;
}
} // namespace

TEST(ProgramRun, SecondCopyEndsAtOnceAndClosingSavesTheSettings)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (scripts/test runs this under xvfb-run)";
    QTemporaryDir home;
    const QString folder = home.filePath("GTA2") + "/";
    QDir().mkpath(folder);
    makeGta2Exe(folder, 10, 5, 0, 0);
    QFile reg(home.filePath("registry.reg"));
    ASSERT_TRUE(reg.open(QIODevice::WriteOnly));
    reg.write("REGEDIT4\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\software\\dma design ltd\\gta2\\network]\r\n"
              "\"PlayerName\"=\"Joe-Bob 2!\"\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Skelmar]\r\n\"GTA2folder\"=\"" + folder.toUtf8() + "\"\r\n");
    reg.close();

    QProcess first;
    first.setProcessEnvironment(environmentFor(home.path()));
    first.start(QStringLiteral(SKELMAR_EXECUTABLE), {});
    ASSERT_TRUE(first.waitForStarted());
    const quint64 window = waitForWindow(first);
    ASSERT_NE(window, 0u) << first.readAllStandardError().toStdString();

    QProcess second;
    second.setProcessEnvironment(environmentFor(home.path()));
    second.start(QStringLiteral(SKELMAR_EXECUTABLE), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    ASSERT_TRUE(x11client::askToClose(window));
    ASSERT_TRUE(first.waitForFinished(30000)) << first.readAllStandardError().toStdString();
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();

    ASSERT_TRUE(reg.open(QIODevice::ReadOnly));
    const QString stored = QString::fromLatin1(reg.readAll());
    for (const char* line : {"\"PlayerName\"=\"JoeBob2\"", "\"show_player_names\"=dword:00000001",
                             "\"game_time_limit\"=dword:00000000", "\"f_limit\"=dword:0000000a",
                             "\"protocol_selected\"=dword:00000000"})
        EXPECT_TRUE(stored.contains(QLatin1String(line))) << line << "\n" << stored.toStdString();
    const qsizetype settings = stored.indexOf("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Skelmar]", 0, Qt::CaseInsensitive);
    ASSERT_GE(settings, 0) << stored.toStdString();
    EXPECT_GT(stored.indexOf("\"GTA2folder\"=\"" + folder + "\"", settings), settings) << stored.toStdString();

    // A new start after the first has ended runs normally again.
    QProcess third;
    third.setProcessEnvironment(environmentFor(home.path()));
    third.start(QStringLiteral(SKELMAR_EXECUTABLE), {});
    EXPECT_NE(waitForWindow(third), 0u);
    QTest::qWait(300);
    EXPECT_EQ(third.state(), QProcess::Running); // it did not take itself for a second copy
    third.kill();
    third.waitForFinished(30000);
}

// "skelmar ADDRESS" where GTA2 cannot be started (the runner named in skelmar.ini is no
// program): the lobby is not shown, a box says what failed, and the program ends with status 1
// once the box is closed.
TEST(ProgramRun, ACommandLineJoinThatCannotStartGta2SaysSoInABoxThenEndsWith1)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (scripts/test runs this under xvfb-run)";
    QTemporaryDir home;
    const QString folder = home.filePath("GTA2") + "/";
    QDir().mkpath(folder);
    makeGta2Exe(folder, 10, 5, 0, 0);
    QFile reg(home.filePath("registry.reg"));
    ASSERT_TRUE(reg.open(QIODevice::WriteOnly));
    reg.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Skelmar]\r\n\"GTA2folder\"=\"" + folder.toUtf8() + "\"\r\n");
    reg.close();
    QFile ini(home.filePath("skelmar.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[gta2]\nrunner = no-such-runner-program\n");
    ini.close();

    QProcess join;
    join.setProcessEnvironment(environmentFor(home.path()));
    join.start(QStringLiteral(SKELMAR_EXECUTABLE), {"127.0.0.5"});
    ASSERT_TRUE(join.waitForStarted());
    quint64 box = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = x11client::windowOfProcess(join.processId(), "Skelmar")) != 0 ||
                                             join.state() == QProcess::NotRunning; },
                                60000));
    ASSERT_NE(box, 0u) << "ended without a box, status " << join.exitCode() << ": "
                       << join.readAllStandardError().toStdString();
    EXPECT_EQ(x11client::windowOfProcess(join.processId(), "Skelmar v1.21"), 0u) << "the lobby is not shown";
    EXPECT_EQ(join.state(), QProcess::Running) << "the box waits for the user";

    ASSERT_TRUE(x11client::askToClose(box));
    ASSERT_TRUE(join.waitForFinished(30000));
    EXPECT_EQ(join.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(join.exitCode(), 1);
}

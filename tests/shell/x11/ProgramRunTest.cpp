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

// "skelmar ADDRESS": GTA2's settings are written for the address and GTA2 is started without
// the lobby, then the program ends; an address GTA2 could not use is refused and nothing is
// written.
#include "LobbyFixture.h"
#include "support/Gta2ByTest.h"

#include "gta2/Gta2NetworkValues.h"
#include "instance/InstanceChannel.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>

namespace {
class CommandLineJoin : public LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        // A runner that notes its calls and takes the import, standing in for Wine.
        gta2Launch = recordingGta2Runner(QDir(home.path()));
        ASSERT_TRUE(gta2Launch);
    }
    QString runnerLog() const { return recordedGta2RunnerCalls(QDir(home.path())); }
    QByteArray storedAddress() const
    {
        const std::optional<RegData> v = store->get(hkey::LocalMachine, gta2net::kKey, QStringLiteral("TCPIPAddrStringd"));
        return v ? v->bytes : QByteArray();
    }
};
} // namespace

TEST_F(CommandLineJoin, WritesTheAddressStartsGtaAndEnds)
{
    frmSkelmar& w = start(QStringLiteral("127.0.0.5"));
    EXPECT_FALSE(w.isVisible()) << "the lobby is not shown for a join from the command line";
    ASSERT_TRUE(QTest::qWaitFor([this] { return processEnds > 0; }, 30000)) << w.chatText().toStdString();
    EXPECT_EQ(w.core().exitStatus(), 0);
    EXPECT_TRUE(runnerLog().contains(QStringLiteral("gta2.exe -n"))) << runnerLog().toStdString();
    EXPECT_TRUE(runnerLog().contains(QStringLiteral("reg import"))) << runnerLog().toStdString();
    QByteArray expected;
    for (char c : QByteArray("127.0.0.5"))
        expected += QByteArray(1, c) + QByteArray(1, '\0');
    EXPECT_TRUE(storedAddress().startsWith(expected)) << storedAddress().toHex().toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(CommandLineJoin, AMalformedAddressIsRefusedAndNothingIsWritten)
{
    for (const char* bad : {"1.2.3", "127.0.0.5; rm -rf ~", "http://127.0.0.5/"}) {
        dialogs.messages.clear();
        processEnds = 0;
        frmSkelmar& w = start(QString::fromLatin1(bad));
        EXPECT_EQ(processEnds, 1) << bad;
        EXPECT_NE(w.core().exitStatus(), 0) << bad;
        ASSERT_EQ(dialogs.messages.size(), 1) << bad;
        EXPECT_TRUE(dialogs.messages.first().contains(QStringLiteral("192.168.0.10"))) << bad;
        EXPECT_TRUE(storedAddress().isEmpty()) << bad;
        EXPECT_TRUE(runnerLog().isEmpty()) << bad;
        window.reset();
    }
}

// A later start in the same home hands its command line to the copy that runs there: the real
// program is started a second time while this test's window holds the home's lock.
namespace {
class SecondStart : public CommandLineJoin {
protected:
    frmSkelmar& startFirst()
    {
        noTimeStamps();
        frmSkelmar& w = start();
        EXPECT_TRUE(lock.tryLock(0));
        QString why;
        EXPECT_TRUE(channel.listen(&why)) << why.toStdString();
        w.listenToLaterStarts(channel);
        return w;
    }
    // Runs the program as a second start with these arguments; its exit status.
    int secondStart(const QStringList& arguments)
    {
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QStringLiteral(SKELMAR_EXECUTABLE), arguments);
        EXPECT_TRUE(second.waitForStarted(10000));
        // The first copy answers on this event loop, so the test keeps it turning meanwhile.
        EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    QLockFile lock{home.filePath("skelmar.lock")};
    InstanceChannel channel{InstanceChannel::serverNameForHome(home.path())};
};
} // namespace

TEST_F(SecondStart, AnAddressGivenToASecondStartIsJoinedByTheFirst)
{
    frmSkelmar& w = startFirst();
    w.showMinimized();
    EXPECT_EQ(secondStart({"127.0.0.5"}), 0);

    ASSERT_TRUE(QTest::qWaitFor([this] { return runnerLog().contains("gta2.exe -n"); }, 30000))
        << w.chatText().toStdString();
    QByteArray expected;
    for (char c : QByteArray("127.0.0.5"))
        expected += QByteArray(1, c) + QByteArray(1, '\0');
    EXPECT_TRUE(storedAddress().startsWith(expected)) << storedAddress().toHex().toStdString();
    EXPECT_TRUE(w.chatText().contains("Joining the game at 127.0.0.5")) << w.chatText().toStdString();
    EXPECT_FALSE(w.isMinimized()) << "brought to the front";
    EXPECT_EQ(processEnds, 0) << "the first copy stays with the lobby";
}

TEST_F(SecondStart, ASecondStartWithoutAnAddressBringsTheWindowBack)
{
    frmSkelmar& w = startFirst();
    w.showMinimized();
    ASSERT_TRUE(w.isMinimized());
    EXPECT_EQ(secondStart({}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isMinimized(); }, 10000));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(runnerLog().isEmpty());
}

TEST_F(SecondStart, TheFirstCopyChecksTheAddressItIsHanded)
{
    frmSkelmar& w = startFirst();
    EXPECT_EQ(secondStart({"127.0.0.5;", "rm", "-rf", "~"}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.chatText().contains("is not an address Skelmar can join"); }, 10000))
        << w.chatText().toStdString();
    EXPECT_TRUE(runnerLog().isEmpty());
    EXPECT_TRUE(storedAddress().isEmpty());
}

TEST_F(SecondStart, WithTheFirstCopyDeafTheSecondSaysSoAndFails)
{
    start();
    ASSERT_TRUE(lock.tryLock(0)); // a first copy that never listens
    EXPECT_EQ(secondStart({}), 1);
}

// A lock that cannot be made is no sign of another copy: the start says why and fails.
TEST_F(SecondStart, AHomeThatCannotHoldTheLockIsReportedNotTakenForASecondCopy)
{
    QFile notAFolder(home.filePath("not-a-folder"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    QProcess start;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SKELMAR_HOME", notAFolder.fileName());
    start.setProcessEnvironment(env);
    start.start(QStringLiteral(SKELMAR_EXECUTABLE), {});
    ASSERT_TRUE(start.waitForFinished(60000));
    EXPECT_EQ(start.exitCode(), 1);
    EXPECT_TRUE(start.readAllStandardError().contains("cannot make its lock file"));
}

// "skelmar ADDRESS": GTA2's settings are written for the address and GTA2 is started without
// the lobby, then the program ends; an address GTA2 could not use is refused and nothing is
// written.
#include "LobbyFixture.h"

#include "games/Gta2NetworkValues.h"

#include <QFile>

namespace {
class CommandLineJoin : public LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        // A runner that notes its calls and takes the import, standing in for Wine.
        QFile script(home.filePath("runner.sh"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$*\" >> '" + home.filePath("runner.log").toLocal8Bit() + "'\nexit 0\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Gta2LaunchSetup setup;
        setup.runner = home.filePath("runner.sh");
        gta2Launch = setup;
    }
    QString runnerLog() const
    {
        QFile log(home.filePath("runner.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    }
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
    EXPECT_EQ(w.exitStatus, 0);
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
        EXPECT_NE(w.exitStatus, 0) << bad;
        ASSERT_EQ(dialogs.messages.size(), 1) << bad;
        EXPECT_TRUE(dialogs.messages.first().contains(QStringLiteral("192.168.0.10"))) << bad;
        EXPECT_TRUE(storedAddress().isEmpty()) << bad;
        EXPECT_TRUE(runnerLog().isEmpty()) << bad;
        window.reset();
    }
}

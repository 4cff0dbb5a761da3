#include "ShellFixture.h"

#include "lobby/LobbySession.h"
#include "support/PeFixture.h"

#include <QDir>
#include <QtEndian>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {
const QString kNetworkKey = QStringLiteral("software\\dma design ltd\\gta2\\network");
}

TEST_F(ShellTest, ClosingTheWindowSavesNickFolderAndGta2Defaults)
{
    putGta2("PlayerName", "Joe-Bob 2!");
    const QString folder = home.filePath("gta2") + QLatin1Char('/');
    QDir().mkpath(folder);
    makeGta2Exe(folder, 10, 5, 0, 0);
    putSetting("GTA2folder", folder);
    store->putDword(hkey::LocalMachine, kNetworkKey, "f_limit", 5);
    store->putDword(hkey::LocalMachine, kNetworkKey, "show_player_names", 0);

    frmSkelmar& w = start();
    w.close();

    EXPECT_EQ(processEnds, 1);
    EXPECT_TRUE(w.hasEnded());
    EXPECT_EQ(store->text(hkey::LocalMachine, kNetworkKey, "PlayerName"), QString("JoeBob2"));
    const auto dword = [&](const char* name) {
        const auto d = store->get(hkey::LocalMachine, kNetworkKey, QLatin1String(name));
        return d && d->type == regtype::Dword && d->bytes.size() == 4 ? qFromLittleEndian<quint32>(d->bytes.constData())
                                                                       : 0xFFFFFFFFu;
    };
    EXPECT_EQ(dword("show_player_names"), 1u);
    EXPECT_EQ(dword("f_limit"), 5u); // kept
    EXPECT_EQ(dword("game_time_limit"), 0u);
    EXPECT_EQ(dword("protocol_selected"), 0u);
    EXPECT_FALSE(store->get(hkey::LocalMachine, kNetworkKey, "UseConnectiond")); // no game joined
    EXPECT_EQ(store->text(hkey::LocalMachine, "SOFTWARE\\Skelmar", "GTA2folder"), folder);
}

TEST_F(ShellTest, FolderWithoutAKnownReleaseIsNotSaved)
{
    const QString folder = home.filePath("odd") + QLatin1Char('/');
    QDir().mkpath(folder);
    makeGta2Exe(folder, 11, 0, 0, 0);
    frmSkelmar& w = start();
    w.txtGTA2folder->setText(folder);
    w.shutdown();
    EXPECT_EQ(w.gta2.gta2Version, "-");
    EXPECT_FALSE(store->text(hkey::LocalMachine, "SOFTWARE\\Skelmar", "GTA2folder"));
}

TEST_F(ShellTest, EmptyNickBecomesGta2GuyOnScreenAndInTheStore)
{
    frmSkelmar& w = start();
    w.txtNick->clear();
    w.shutdown();
    EXPECT_EQ(w.txtNick->text(), "GTA2Guy");
    EXPECT_EQ(store->text(hkey::LocalMachine, kNetworkKey, "PlayerName"), QString("GTA2Guy"));
}

TEST_F(ShellTest, ExitWhileHostingTellsTheLobbyOnce)
{
    QTcpServer lobby;
    ASSERT_TRUE(lobby.listen(QHostAddress::LocalHost));
    frmSkelmar& w = start();
    LobbyLogin login;
    login.host = "127.0.0.1";
    login.port = lobby.serverPort();
    login.channel = "#lobby";
    login.nick = "me";
    w.session().open(login);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.session().isConnected(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lobby.hasPendingConnections(); }, 5000));
    QTcpSocket* peer = lobby.nextPendingConnection();
    w.hosting = true;

    w.close(); // the close box: shutdown runs, which unloads the window once more
    w.findChild<QTcpSocket*>("sockIRC")->flush();
    QByteArray received;
    for (int i = 0; i < 50 && !received.contains("NOTICE #lobby :C\r\n"); ++i) {
        peer->waitForReadyRead(100);
        received += peer->readAll();
    }
    peer->waitForReadyRead(200);
    received += peer->readAll();
    // Whatever the connection sent before, the close notice goes out exactly once.
    EXPECT_EQ(received.count("NOTICE #lobby :C\r\n"), 1) << received.toStdString();
    EXPECT_EQ(processEnds, 1);
}

TEST_F(ShellTest, NoCloseNoticeWithoutAHostedGame)
{
    frmSkelmar& w = start();
    w.shutdown();
    EXPECT_FALSE(w.chatText().contains("Unable to send data."));
    EXPECT_EQ(processEnds, 1);
}

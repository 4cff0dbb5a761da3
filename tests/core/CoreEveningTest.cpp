// The program without its window through a whole evening on a real lobby server: connect, see
// the games two other players host, host a game (the announcement goes out, the close notice
// when GTA2's network window goes), join the game that is not the first row (GTA2 is pointed at
// that host) and disconnect. This program links no widgets: the core is all there is.
#include "core/SkelmarCore.h"
#include "desktop/RecordingNotificationArea.h"
#include "discovery/ThreadedNameLookup.h"
#include "games/GameListModel.h"
#include "games/GameNotices.h"
#include "gta2/Gta2Installation.h"
#include "gta2/Gta2NetworkValues.h"
#include "lobby/LobbySession.h"
#include "lobby/UserListModel.h"
#include "platform/ForeignWindows.h"
#include "play/HostingController.h"
#include "session/ScriptedServices.h"
#include "settings/Settings.h"
#include "support/Gta2ByTest.h"
#include "support/IniFileWriter.h"
#include "support/LocalServers.h"
#include "support/MemoryRegistryStore.h"
#include "support/PeFixture.h"
#include "support/RecordingRunner.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Another player's program as it looks on the wire, connecting from an address of its own on
// the loopback network, so the lobby server names each player's host apart.
class Player {
public:
    bool join(const QByteArray& nick, const QString& fromAddress, quint16 port)
    {
        if (!socket.bind(QHostAddress(fromAddress)))
            return false;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(5000))
            return false;
        say("PASS vell");
        say("NICK " + nick);
        say("USER " + nick + " 0 * :" + nick);
        say("JOIN #lobby abc");
        return waitFor(" 366 ");
    }
    void say(const QByteArray& line)
    {
        socket.write(line + "\r\n");
        socket.flush();
    }
    bool waitFor(const QByteArray& text, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                received += socket.readAll();
                return received.contains(text);
            },
            timeoutMs);
    }

    QTcpSocket socket;
    QByteArray received;
};

class CoreEvening : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(ngircd.start()) << ngircd.why().toStdString();
        // The bootstrap reply of a current release: connect to the configured lobby.
        ASSERT_TRUE(bootstrap.put(QStringLiteral("/bootstrap.txt"), "0"));
        ASSERT_TRUE(bootstrap.start()) << bootstrap.why().toStdString();
        ASSERT_TRUE(writeIniFile(home.filePath("skelmar.ini"),
                                 QStringLiteral("[bootstrap]\ndirect = 127.0.0.1:%1/bootstrap.txt\n"
                                                "[lobby]\nhost = 127.0.0.1\nport = %2\nchannel = lobby\nkey = abc\n")
                                     .arg(bootstrap.port())
                                     .arg(ngircd.port())
                                     .toUtf8()));
        // GTA2 10.5 in the folder an earlier run kept; GTA2 itself is a runner that notes its calls.
        const QString folder = home.filePath("gta2") + QLatin1Char('/');
        QDir().mkpath(folder);
        makeGta2Exe(folder, 10, 5, 0, 0);
        store.putText(hkey::LocalMachine, QStringLiteral("SOFTWARE\\Skelmar"), QStringLiteral("GTA2folder"), folder);
        const std::optional<Gta2LaunchSetup> launch = recordingGta2Runner(QDir(home.path()));
        ASSERT_TRUE(launch);

        settings = std::make_unique<Settings>(store);
        settings->setCheck(Settings::Check::TimeStamps, 0);
        // Hosting here must not look for a router on the machine's own network.
        settings->setOpenRouterPorts(false);
        core = std::make_unique<SkelmarCore>(
            *settings, CoreServices{lookup, pings, dialogs, windows, runner, store, configuration, tray, nullptr, *launch, nullptr, {}});
    }

    void TearDown() override
    {
        core.reset();
    }

    QString runnerLog() const { return recordedGta2RunnerCalls(QDir(home.path())); }
    QString storedHostAddress()
    {
        const std::optional<RegData> v = store.get(hkey::LocalMachine, gta2net::kKey, QStringLiteral("TCPIPAddrStringd"));
        if (!v)
            return QString();
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(v->bytes.constData()), v->bytes.size() / 2);
        return text.left(text.indexOf(QChar(0)));
    }
    QString chat() const { return core->chat().text(); }
    QStringList listedHosts() const
    {
        QStringList hosts;
        const GameListModel& games = core->games();
        for (int row = 0; row < games.rowCount(); ++row)
            hosts << games.data(games.index(row, GameListModel::NameColumn)).toString();
        return hosts;
    }

    QTemporaryDir home;
    // The core reads skelmar.ini only through this: no environment variable is set.
    const Configuration configuration = Configuration::ofHome(home.path());
    localservers::Ngircd ngircd;
    localservers::HttpServer bootstrap;
    MemoryRegistryStore store;
    ThreadedNameLookup lookup;
    ScriptedPings pings;
    ScriptedDialogs dialogs;
    Gta2WindowsByTest windows;
    RecordingRunner runner;
    RecordingNotificationArea tray;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SkelmarCore> core;
};
} // namespace

TEST_F(CoreEvening, CoreConnectsHostsJoinsTheSecondRowAndDisconnects)
{
    Player alice;
    Player bob;
    ASSERT_TRUE(alice.join("alice", QStringLiteral("127.0.0.2"), ngircd.port()));
    ASSERT_TRUE(bob.join("bob", QStringLiteral("127.0.0.3"), ngircd.port()));

    core->start(QString());
    EXPECT_EQ(core->gta2().releaseLabel(), QStringLiteral("10.5"));
    core->setNick(QStringLiteral("me"));
    core->setBehindRouter(false);
    core->connectToLobby();
    ASSERT_TRUE(QTest::qWaitFor([this] { return core->canChat() && core->users().rowCount() == 3; }, 15000)) << chat().toStdString();
    ASSERT_TRUE(alice.waitFor(":me!"));

    // Two games announced, bob's last: bob's is the first row, alice's the second.
    alice.say(announcementNotice(QStringLiteral("#lobby"), announcementBody("2", "E1", false)).toLatin1());
    ASSERT_TRUE(QTest::qWaitFor([this] { return core->games().rowCount() == 1; }, 10000)) << chat().toStdString();
    // bob's game is of another release, so the core's own announcement below is told apart.
    bob.say(announcementNotice(QStringLiteral("#lobby"), announcementBody("0", "-", false)).toLatin1());
    ASSERT_TRUE(QTest::qWaitFor([this] { return core->games().rowCount() == 2; }, 10000)) << chat().toStdString();
    EXPECT_EQ(listedHosts(), (QStringList{"bob", "alice"}));

    // Hosting: GTA2 starts, its network window appears, the game is announced to the others.
    core->host();
    ASSERT_TRUE(QTest::qWaitFor([this] { return runnerLog().contains(QStringLiteral("gta2.exe")); }, 10000))
        << chat().toStdString();
    windows.open = {QStringLiteral("Network GTA2")};
    ASSERT_TRUE(alice.waitFor("NOTICE #lobby :" + announcementBody("2", "-", false).toLatin1() + "\r\n"))
        << alice.received.constData();
    EXPECT_TRUE(core->hosting().isHosting()) << chat().toStdString();
    // GTA2's network window goes: the game is over, and the lobby hears it once.
    // The network window is found (Alt+C goes to it) and watched from then on.
    ASSERT_TRUE(QTest::qWaitFor([this] { return core->timer(QStringLiteral("timerCloseHostedGame"))->isActive(); }, 10000));
    windows.open.clear();
    ASSERT_TRUE(bob.waitFor("NOTICE #lobby :C\r\n")) << chat().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !core->hosting().isHosting(); }, 5000));

    // A double-click on the second row: GTA2 is pointed at alice's address, not bob's.
    QFile::remove(home.filePath("runner.log"));
    core->joinListedGame(1);
    ASSERT_TRUE(alice.waitFor(" :J")) << alice.received.constData();
    ASSERT_TRUE(QTest::qWaitFor([this] { return runnerLog().contains(QStringLiteral("gta2.exe -n")); }, 15000))
        << chat().toStdString();
    EXPECT_EQ(storedHostAddress(), QStringLiteral("127.0.0.2"));
    EXPECT_FALSE(bob.received.contains(" :J")) << "the join notice goes to the row's host only";

    core->disconnectFromLobby();
    ASSERT_TRUE(alice.waitFor(":me!", 10000));
    ASSERT_TRUE(alice.waitFor(" QUIT ")) << alice.received.constData();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !core->session().isConnected(); }, 5000));
    EXPECT_EQ(core->users().rowCount(), 0);
    EXPECT_EQ(core->games().rowCount(), 0);
    EXPECT_FALSE(core->canChat());
}

// The whole way in against real lobby servers: the bootstrap reply written by
// scripts/mkbootstrap and served over HTTP, then login, another player (a plain IRC client),
// chat, a game announcement, a WHO, and Disconnect seen by the other player. Run against ngircd
// and InspIRCd, the two servers a lobby is known to work on.
#include "SessionFixture.h"

#include "discovery/ThreadedNameLookup.h"
#include "lobby/LobbyConnector.h"
#include "support/LocalServers.h"
#include "support/RawIrcClient.h"

#include <QProcess>

namespace {
// The two lobby servers every test in this suite runs against, one instantiation each.
enum class ServerKind { Ngircd, Inspircd };

// Gives each instantiation a readable suffix in the test name, so a failure shows which server it
// came from.
std::string serverName(const ::testing::TestParamInfo<ServerKind>& info)
{
    return info.param == ServerKind::Ngircd ? "ngircd" : "InspIRCd";
}
} // namespace

// Both server objects are members, but SetUp starts only the one GetParam selects; the other stays
// idle for the test's life.
class RealLobbyTest : public ::testing::TestWithParam<ServerKind> {
protected:
    // SetUp order matters: the IRC port must be known before serveBootstrap passes it to
    // mkbootstrap, and session must exist before events and connector, which both take it by
    // reference.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        const bool started = GetParam() == ServerKind::Ngircd ? ngircd.start() : inspircd.start();
        ASSERT_TRUE(started) << (GetParam() == ServerKind::Ngircd ? ngircd.why() : inspircd.why()).toStdString();
        ircPort = GetParam() == ServerKind::Ngircd ? ngircd.port() : inspircd.port();
        session = std::make_unique<LobbySession>(lookup, pings, Configuration::ofHome(home.path()));
        // The status timer, found by its object name, is cut to 50 ms so the shown status can
        // catch up within the waits, such as the one before disconnecting.
        session->findChild<QTimer*>(QStringLiteral("timerStatus"))->setInterval(50);
        events = std::make_unique<SessionEvents>(*session, Configuration::ofHome(home.path()));
        connector = std::make_unique<LobbyConnector>(*session, Configuration::ofHome(home.path()));
        // Chat lines from the connector go into the same ordered record as the session's events,
        // prefixed "connector ", so a failure message shows the whole login in one list.
        QObject::connect(connector.get(), &LobbyConnector::chatLine, events.get(),
                         [this](const QString& text, ChatLineKind) { events->all << "connector " + text; });
    }
    // Connector and events hold references to session, so they are destroyed before it.
    void TearDown() override
    {
        connector.reset();
        events.reset();
        session.reset();
    }

    // The bootstrap reply names the lobby; the configured defaults point nowhere useful, so a
    // login proves the reply was read.
    void serveBootstrap(const QByteArray& extraLobbyConfig = QByteArray())
    {
        // mkbootstrap writes a reply naming key abc, channel lobby and the running server's host
        // and port; it is served at /lobby/bootstrap.txt. The ini then points [lobby] at channel
        // elsewhere, key nokey and a free port nothing listens on, so reaching #lobby proves the
        // reply replaced those values. extraLobbyConfig is appended inside [lobby], for example
        // "password = wrong\n".
        const QString reply = home.filePath(QStringLiteral("bootstrap.txt"));
        QProcess mkbootstrap;
        mkbootstrap.start(QStringLiteral(SKELMAR_SOURCE_DIR "/scripts/mkbootstrap"),
                          {QStringLiteral("--key"), QStringLiteral("abc"), QStringLiteral("--channel"), QStringLiteral("lobby"),
                           QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                           QString::number(ircPort), QStringLiteral("-o"), reply});
        ASSERT_TRUE(mkbootstrap.waitForFinished(10000));
        ASSERT_EQ(mkbootstrap.exitCode(), 0) << mkbootstrap.readAllStandardError().constData();
        QFile file(reply);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The reply is put on the HTTP server before it starts, so the first request already finds
        // it.
        ASSERT_TRUE(http.put(QStringLiteral("/lobby/bootstrap.txt"), file.readAll()));
        ASSERT_TRUE(http.start()) << http.why().toStdString();
        QFile ini(home.filePath(QStringLiteral("skelmar.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[bootstrap]\ndirect = 127.0.0.1:" + QByteArray::number(http.port()) +
                  "/lobby/bootstrap.txt\n[lobby]\nchannel = elsewhere\nkey = nokey\nhost = 127.0.0.1\nport = " +
                  QByteArray::number(localservers::freePort()) + "\n" + extraLobbyConfig);
    }

    // connectTester logs in as Tester through the connector with default proxy settings, which
    // fetches the bootstrap first.
    void connectTester()
    {
        LobbyLogin login;
        login.nick = QStringLiteral("Tester");
        login.behindRouter = true;
        login.countryCode = QStringLiteral("-");
        login.releaseCode = QStringLiteral("2");
        connector->connectToLobby(ProxySettings{}, login);
    }
    // seen polls the event record for one exact entry for up to ten seconds unless told otherwise;
    // it matches whole entries, not substrings.
    bool seen(const QString& event, int timeoutMs = 10000)
    {
        return settles([&] { return events->all.contains(event); }, timeoutMs);
    }

    QTemporaryDir home;
    localservers::Ngircd ngircd;
    localservers::Inspircd inspircd;
    localservers::HttpServer http;
    quint16 ircPort = 0;
    ThreadedNameLookup lookup;
    ScriptedPings pings;
    std::unique_ptr<LobbySession> session;
    std::unique_ptr<SessionEvents> events;
    std::unique_ptr<LobbyConnector> connector;
};

TEST_P(RealLobbyTest, LogsInMeetsAPlayerSeesTheirGameAndQuits)
{
    serveBootstrap();
    connectTester();
    ASSERT_TRUE(seen("login complete")) << events->all.join(u'\n').toStdString();
    EXPECT_TRUE(events->all.contains("chat[Info] The server detected your IP address as 127.0.0.1"));
    EXPECT_TRUE(events->all.contains("joined Tester 127.0.0.1 -, self"));
    EXPECT_EQ(session->channel(), QStringLiteral("#lobby"));

    RawIrcClient bob;
    ASSERT_TRUE(bob.join(ircPort, "bob")) << bob.received.constData();
    ASSERT_TRUE(seen("joined bob 127.0.0.1 12")) << events->all.join(u'\n').toStdString();
    // Exactly one address was handed to the ping service: bob's. The tester's own join is not in
    // that list.
    EXPECT_EQ(pings.addresses(), QStringList{"127.0.0.1"});

    bob.say("PRIVMSG #lobby :hello <everyone>");
    bob.say("PRIVMSG Tester :psst");
    // This notice from bob is expected to come out as the game event checked below.
    bob.say("NOTICE #lobby :24C");
    EXPECT_TRUE(seen("chat[Channel] <bob> hello <everyone>"));
    EXPECT_TRUE(seen("chat[Private] message from <bob> psst"));
    EXPECT_TRUE(seen("game bob 10.5 c76 127.0.0.1 12")) << events->all.join(u'\n').toStdString();

    session->send(QStringLiteral("PRIVMSG #lobby :hi bob"));
    EXPECT_TRUE(bob.waitFor("PRIVMSG #lobby :hi bob"));
    session->send(QStringLiteral("WHO bob"));
    EXPECT_TRUE(seen("who bob 127.0.0.1 127.0.0.1")) << events->all.join(u'\n').toStdString();

    // Waiting for the shown status first means the disconnect happens from a settled Connected
    // state.
    ASSERT_TRUE(settles([&] { return session->shownStatus() == LobbyStatus::Connected; }));
    session->disconnectFromLobby();
    // Bob must see the QUIT come from Tester, which shows the disconnect reached the server rather
    // than just closing the socket.
    EXPECT_TRUE(bob.waitFor(":Tester!")) << bob.received.constData();
    EXPECT_TRUE(bob.waitFor(" QUIT :")) << bob.received.constData();
    // No handler anywhere in the run reported an error while processing a line.
    EXPECT_FALSE(events->all.join(u'\n').contains(QStringLiteral("Error processing"))) << events->all.join(u'\n').toStdString();
}

TEST_P(RealLobbyTest, AWrongPasswordShowsTheServersReason)
{
    // The extra [lobby] password makes the server refuse the login.
    serveBootstrap("password = wrong\n");
    connectTester();
    ASSERT_TRUE(seen("disconnected")) << events->all.join(u'\n').toStdString();
    const QStringList closing = events->all.filter(QStringLiteral("The Skelmar server closed the connection (\""));
    // Exactly one closing message, carrying the server's own reason in quotes.
    ASSERT_EQ(closing.size(), 1) << events->all.join(u'\n').toStdString();
    // Each server words it its own way.
    const QString reason = GetParam() == ServerKind::Ngircd ? QStringLiteral("assword") : QStringLiteral("Access denied");
    // "assword" matches ngircd's wording whatever its capitalisation.
    EXPECT_TRUE(closing.first().contains(reason)) << closing.first().toStdString();
}

// Runs every RealLobbyTest once per server, named by serverName.
INSTANTIATE_TEST_SUITE_P(Servers, RealLobbyTest, ::testing::Values(ServerKind::Ngircd, ServerKind::Inspircd), serverName);

// The keeper between the user's buttons and the connection: Connect during a wait, Disconnect
// during a wait, and a bootstrap server that is down when the lobby is not.
#include "SessionFixture.h"

#include "lobby/LobbyConnector.h"
#include "lobby/LobbyKeeper.h"

#include <algorithm>
#include "support/ScriptedTcpServer.h"

namespace {
// The same minimal 200 response as in the connector tests: Content-Length is the body's byte
// count.
QByteArray httpReply(const QByteArray& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}
} // namespace

// A keeper wraps the connector with a permission check that always returns true. Its reconnect
// messages, the connector's chat lines and whether each end will be retried are all recorded as
// text lines, and the latest status text is kept in `status`.
class LobbyKeeperTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        connector = std::make_unique<LobbyConnector>(*session, Configuration::ofHome(home.path()));
        keeper = std::make_unique<LobbyKeeper>(*session, *connector, [] { return true; });
        keeper->setRandom([] { return 0.5; }); // every wait exactly its base
        QObject::connect(keeper.get(), &LobbyKeeper::reconnectEvent, events.get(), [this](const ReconnectEvent& e) {
            events->all << "keeper " + reconnectLine(e).text;
        });
        QObject::connect(connector.get(), &LobbyConnector::chatLine, events.get(),
                         [this](const QString& text) { events->all << "connector " + text; });
        QObject::connect(keeper.get(), &LobbyKeeper::connectionEnded, events.get(),
                         [this](bool retrying) { events->all << (retrying ? "ended, retrying" : "ended"); });
        QObject::connect(keeper.get(), &LobbyKeeper::statusText, events.get(), [this](const QString& s) { status = s; });
        ASSERT_TRUE(bootstrap.listen());
        bootstrap.answer = httpReply("0");
        listen();
        // The bootstrap answers "0", so every attempt ends up at the fixture's server with channel
        // "lobby" and key "abc".
        writeIni("[bootstrap]\ndirect = 127.0.0.1:" + QByteArray::number(bootstrap.port()) +
                 "/b.txt\n[lobby]\nhost = 127.0.0.1\nport = " + QByteArray::number(port()) +
                 "\nchannel = lobby\nkey = abc\nreport_nick =\n");
    }
    void TearDown() override
    {
        // The keeper holds *connector, so it goes first, and both go before the session they were
        // built on.
        keeper.reset();
        connector.reset();
        SessionTest::TearDown();
    }

    // The user's Connect (or the keeper's next attempt) reaches the test's server, which
    // greets and lists the channel.
    void loginThroughKeeper(bool pressConnect)
    {
        // The previous server-side socket is deleted first, so `peer` only ever names the newest
        // connection. With pressConnect false, the connection has to come from the keeper's own
        // next attempt.
        delete peer.data();
        if (pressConnect) {
            LobbyLogin login;
            login.nick = QStringLiteral("me");
            keeper->connectToLobby(ProxySettings{}, login);
        }
        ASSERT_TRUE(settles([this] { return server.hasPendingConnections(); }, 10000)) << events->all.join(u'\n').toStdString();
        peer = server.nextPendingConnection();
        // The spy is set up before the server speaks, so a loginComplete fired by the greeting,
        // names and end-of-names lines is not missed.
        QSignalSpy login(session.get(), &LobbySession::loginComplete);
        serverSays({":irc.test.local 376 me :end", ":irc.test.local 353 me = #lobby :me", ":irc.test.local 366 me #lobby :end"});
        ASSERT_TRUE(login.wait(5000));
    }
    void loseTheConnection()
    {
        QSignalSpy disconnected(session.get(), &LobbySession::disconnected);
        // The server side closes the connection, which the keeper sees as a loss that it may
        // retry.
        peer->disconnectFromHost();
        ASSERT_TRUE(disconnected.wait(5000));
    }

    ScriptedTcpServer bootstrap;
    std::unique_ptr<LobbyConnector> connector;
    std::unique_ptr<LobbyKeeper> keeper;
    QString status;
};

TEST_F(LobbyKeeperTest, ConnectDuringTheWaitTriesAtOnceAndDisconnectStopsTrying)
{
    ASSERT_NO_FATAL_FAILURE(loginThroughKeeper(true));
    events->take();
    ASSERT_NO_FATAL_FAILURE(loseTheConnection());
    // With the random factor fixed at 0.5, the first wait is exactly its base of 2000 ms, and that
    // number appears in the message.
    EXPECT_TRUE(events->all.contains("keeper Connection lost (the server closed the connection). Trying again in 2 s."))
        << events->all.join(u'\n').toStdString();
    EXPECT_TRUE(events->all.contains("ended, retrying"));
    EXPECT_EQ(keeper->pendingWaitMs(), 2000);
    EXPECT_EQ(status, "Reconnecting");

    // Connect does not wait for the two seconds.
    const int asked = bootstrap.connections();
    ASSERT_NO_FATAL_FAILURE(loginThroughKeeper(true));
    EXPECT_EQ(bootstrap.connections(), asked + 1) << "every attempt asks the bootstrap again";
    EXPECT_FALSE(keeper->isReconnecting());
    EXPECT_EQ(status, "Connected");

    // Lost again: the wait starts from two seconds again, and Disconnect ends it.
    ASSERT_NO_FATAL_FAILURE(loseTheConnection());
    // The successful login in between resets the wait, so the next loss starts again from 2000 ms.
    EXPECT_EQ(keeper->pendingWaitMs(), 2000);
    events->take();
    keeper->disconnectFromLobby();
    // Disconnect during a wait gives exactly these two events, in this order, and clears the wait.
    EXPECT_EQ(events->take(), QStringList({"keeper Stopped reconnecting. Press Connect to log in again.", "ended"}));
    EXPECT_FALSE(keeper->isReconnecting());
    EXPECT_EQ(keeper->pendingWaitMs(), 0);
    EXPECT_EQ(status, "Disconnected");
}

// Reconnecting turned off between the login and the loss: the session was told to leave the
// loss to the keeper, so the keeper says it, with the way back, and tries nothing.
TEST_F(LobbyKeeperTest, ReconnectingTurnedOffSinceTheLoginTellsTheLossWithItsAdviceOnce)
{
    bool allowed = true;
    // The keeper is rebuilt around a flag the test can flip. The connections made in SetUp went
    // away with the old keeper, so the two this test needs are made again.
    keeper = std::make_unique<LobbyKeeper>(*session, *connector, [&allowed] { return allowed; });
    QObject::connect(keeper.get(), &LobbyKeeper::reconnectEvent, events.get(),
                     [this](const ReconnectEvent& e) { events->all << "keeper " + reconnectLine(e).text; });
    QObject::connect(keeper.get(), &LobbyKeeper::connectionEnded, events.get(),
                     [this](bool retrying) { events->all << (retrying ? "ended, retrying" : "ended"); });
    ASSERT_NO_FATAL_FAILURE(loginThroughKeeper(true));
    events->take();
    allowed = false;
    ASSERT_NO_FATAL_FAILURE(loseTheConnection());
    const QStringList said = events->take();
    // Filtering on "Press Connect" must give exactly one line, so the advice is said once and no
    // retry message appears.
    EXPECT_EQ(said.filter("Press Connect"),
              QStringList{"keeper Connection lost (the server closed the connection). Press Connect to log in again."})
        << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.contains("ended")) << said.join(u'\n').toStdString();
    EXPECT_FALSE(keeper->isReconnecting());
    EXPECT_EQ(keeper->pendingWaitMs(), 0);
}

TEST_F(LobbyKeeperTest, ABootstrapServerThatIsDownLeavesTheLobbyOfItsLastReply)
{
    // A short base wait and a low ceiling keep the keeper's own retry quick in this test.
    keeper->setBackoffTimes({50, 400, 0.0});
    ASSERT_NO_FATAL_FAILURE(loginThroughKeeper(true));
    // From now on the bootstrap answers 503, so the retry after the loss cannot get a fresh reply
    // and must fall back on the earlier one.
    bootstrap.answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n";
    ASSERT_NO_FATAL_FAILURE(loseTheConnection());
    ASSERT_NO_FATAL_FAILURE(loginThroughKeeper(false));
    EXPECT_TRUE(std::any_of(events->all.begin(), events->all.end(), [](const QString& e) {
        return e.startsWith("connector The Skelmar bootstrap server could not be reached (") &&
               e.endsWith("); trying the lobby it named before.");
    })) << events->all.join(u'\n').toStdString();
    // The fallback used the lobby named by the last good reply, whose channel is still #lobby.
    EXPECT_EQ(session->channel(), "#lobby");

    // A new run (the user's Disconnect, then Connect) has no reply of its own yet: nothing to
    // fall back on.
    keeper->disconnectFromLobby();
    events->take();
    // Counting the "ended" events already recorded lets the wait below notice exactly one new end.
    const qsizetype endsBefore = events->all.count("ended");
    LobbyLogin login;
    login.nick = QStringLiteral("me");
    keeper->connectToLobby(ProxySettings{}, login);
    ASSERT_TRUE(settles([&] { return events->all.count("ended") > endsBefore; }, 10000))
        << events->all.join(u'\n').toStdString();
    // Without a reply from this run to fall back on, the attempt fails with the connector's error,
    // and the keeper does not retry.
    EXPECT_TRUE(events->all.contains("connector Connection error!"));
    EXPECT_FALSE(keeper->isReconnecting());
}

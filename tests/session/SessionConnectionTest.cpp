// The connection itself: login lines, the status tick, a server that goes away, Disconnect,
// the connect time-out and the error reports.
#include "SessionFixture.h"

#include "support/LocalServers.h"

namespace {
// The line the session sends to say goodbye when Disconnect runs while a live status is shown;
// compared with everything the server received.
const QString kQuit = QStringLiteral("QUIT :Skelmar");
} // namespace

// Each case opens the session against a fresh local listener and checks the exact lines the server
// gets. The real name in USER is "Skelmar", then the country code with "R" in front when behind a
// router ("-" becomes "R-", a reachable "E1" stays "E1"). An empty password sends no PASS line at
// all.
TEST_F(SessionTest, LoginLinesCarryPasswordNickAndTheMarkedRealName)
{
    struct Case {
        const char* name;
        bool behindRouter;
        QString country;
        QString password;
        QStringList lines;
    };
    const Case cases[] = {
        {"behind a router, unknown country", true, "-", "vell",
         {"PASS vell", "NICK me", "USER me 127.0.0.1 Skelmar :Skelmar R- 2"}},
        {"reachable, a known country", false, "E1", "s3cret",
         {"PASS s3cret", "NICK me", "USER me 127.0.0.1 Skelmar :Skelmar E1 2"}},
        {"no password", true, "4C", "", {"NICK me", "USER me 127.0.0.1 Skelmar :Skelmar R4C 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The port stays 0 here and is filled in from port() once listen() has run.
        LobbyLogin login = loginAt(0);
        listen();
        login.port = port();
        login.behindRouter = c.behindRouter;
        login.countryCode = c.country;
        login.password = c.password;
        // The spy is made before open() so the connected signal cannot be missed.
        QSignalSpy connected(session.get(), &LobbySession::connected);
        session->open(login);
        ASSERT_TRUE(connected.wait(5000));
        ASSERT_TRUE(settles([&] { return server.hasPendingConnections(); }));
        // Drops the server-side socket left by the previous case or the fixture, then takes the
        // one this case's open() made.
        delete peer.data();
        peer = server.nextPendingConnection();
        received.clear();
        // Lines may arrive over several reads, so bytes are gathered until there are at least as
        // many CRLFs as expected lines.
        ASSERT_TRUE(settles([&] {
            received += peer->readAll();
            return received.count("\r\n") >= c.lines.size();
        }));
        // SkipEmptyParts drops the empty piece after the last CRLF.
        EXPECT_EQ(QString::fromLatin1(received).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), c.lines);
        EXPECT_TRUE(session->isConnected());
        EXPECT_EQ(session->localAddress(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(events->take(), QStringList({"chat[Info] > Connected to Skelmar server.", "chat[Info] Logging in...",
                                               "connected"}));
        // Skipped for the case without a password, which has nothing to search for.
        if (!c.password.isEmpty()) {
            EXPECT_FALSE(events->all.join(u'|').contains(c.password)) << "the password is never shown";
        }
    }
}

// Connecting gives exactly one status signal, Connected. When the server closes its side, the
// session passes through Closing to Disconnected, and the shown status follows.
TEST_F(SessionTest, TheStatusFollowsTheSocketAndAServerThatGoesAwayIsDisconnected)
{
    QSignalSpy statuses(session.get(), &LobbySession::statusChanged);
    connectSession();
    EXPECT_EQ(statuses.count(), 1);
    EXPECT_EQ(statuses.at(0).at(0).value<LobbyStatus>(), LobbyStatus::Connected);
    EXPECT_EQ(lobbyStatusText(session->shownStatus()), QStringLiteral("Connected"));

    peer->close();
    ASSERT_TRUE(settles([&] { return session->shownStatus() == LobbyStatus::Disconnected; }));
    // Gathers the status carried by each statusChanged signal, in the order emitted.
    QList<LobbyStatus> seen;
    for (const QList<QVariant>& args : statuses)
        seen << args.at(0).value<LobbyStatus>();
    EXPECT_EQ(seen, (QList<LobbyStatus>{LobbyStatus::Connected, LobbyStatus::Closing, LobbyStatus::Disconnected}));
    // Disconnect ran on "Closing" while "Connected" was still the status shown, so it tried its
    // QUIT, which could not go out any more.
    EXPECT_EQ(events->take(), QStringList({"chat[Error] The Skelmar server closed the connection. Press Connect to log in again.",
                                           "chat[Error] Unable to send data.", "chat[Info] * Disconnected *",
                                           "disconnected"}));
    // Once the link is gone the local address is cleared as well.
    EXPECT_FALSE(session->isConnected());
    EXPECT_EQ(session->localAddress(), QString());
}

// Nobody listens on a free port, so the connect is refused. The attempt must end with the
// disconnected signal, the error advice in the chat and a stopped time-out timer, so the time-out
// cannot fire later.
TEST_F(SessionTest, ARefusedConnectionIsAnErrorAndEndsTheAttempt)
{
    QSignalSpy disconnected(session.get(), &LobbySession::disconnected);
    session->open(loginAt(localservers::freePort()));
    ASSERT_TRUE(disconnected.wait(5000));
    EXPECT_TRUE(events->all.contains("chat[Error] Connection to the Skelmar server failed: Connection refused. Check your "
                                     "net connection and press Connect to try again."))
        << events->all.join(u'\n').toStdString();
    EXPECT_TRUE(settles([&] { return session->shownStatus() == LobbyStatus::Disconnected; }));
    EXPECT_FALSE(timer("timTimeout")->isActive());
}

// Part one: connected and shown live, Disconnect sends QUIT and stops the time-out. The status
// timer keeps running. Part two: the status timer is stopped, so the shown status stays
// Disconnected through a new connection, and Disconnect then sends nothing. Part three: a session
// that never connected.
TEST_F(SessionTest, DisconnectSaysQuitOnlyWhileALiveStatusIsShown)
{
    connectSession();
    session->disconnectFromLobby();
    EXPECT_EQ(events->take(), QStringList({"chat[Info] * Disconnected *", "disconnected"}));
    ASSERT_TRUE(settles([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(sentLines(), QStringList{kQuit});
    EXPECT_EQ(session->status(), LobbyStatus::Disconnected);
    EXPECT_FALSE(session->isConnected());
    EXPECT_FALSE(timer("timTimeout")->isActive());
    EXPECT_TRUE(timer("timerStatus")->isActive());

    // The status still says "Disconnected" (no tick since the socket connected): no QUIT.
    ASSERT_TRUE(settles([&] { return session->shownStatus() == LobbyStatus::Disconnected; }));
    // Without this timer no tick can move the shown status off Disconnected while the next
    // connection comes up.
    timer("timerStatus")->stop();
    session->open(loginAt(port()));
    ASSERT_TRUE(settles([&] { return server.hasPendingConnections(); }));
    delete peer.data();
    peer = server.nextPendingConnection();
    ASSERT_TRUE(settles([&] { return session->isConnected(); }));
    // Makes sure the premise holds: the socket is connected but the shown status is still
    // Disconnected.
    ASSERT_EQ(session->shownStatus(), LobbyStatus::Disconnected);
    session->disconnectFromLobby();
    ASSERT_TRUE(settles([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
    // What the server side received after this Disconnect must hold no QUIT.
    EXPECT_FALSE(peer->readAll().contains("QUIT"));

    // And a session that never connected only says so.
    LobbySession fresh(names, pings, configuration());
    SessionEvents freshEvents(fresh, configuration());
    fresh.disconnectFromLobby();
    EXPECT_EQ(freshEvents.all, QStringList({"chat[Info] * Disconnected *", "disconnected"}));
}

TEST_F(SessionTest, AnAttemptThatDoesNotConnectTimesOutEveryTime)
{
    timer("timerStatus")->stop(); // only the time-out may end the attempts here
    // A 200 ms time-out per attempt. Each attempt goes to a port nobody listens on, so only the
    // time-out can end it.
    session->setConnectTimeoutMs(200);
    QSignalSpy timedOut(session.get(), &LobbySession::connectTimedOut);
    session->open(loginAt(localservers::freePort()));
    ASSERT_TRUE(timedOut.wait(5000));
    EXPECT_FALSE(timer("timTimeout")->isActive());
    // Waits twice the 200 ms time-out; a second signal would mean one attempt timed out twice.
    EXPECT_FALSE(timedOut.wait(400)) << "once per attempt";

    // A connected attempt keeps the time-out quiet ...
    listen();
    session->open(loginAt(port()));
    ASSERT_TRUE(settles([&] { return session->isConnected(); }));
    EXPECT_FALSE(timedOut.wait(400));
    // The timer is still running once connected, yet no connectTimedOut came in the 400 ms before.
    EXPECT_TRUE(timer("timTimeout")->isActive());
    // ... and the next attempt is guarded again.
    session->disconnectFromLobby();
    session->open(loginAt(localservers::freePort()));
    ASSERT_TRUE(timedOut.wait(5000));
    // One from the first refused attempt and one from this one.
    EXPECT_EQ(timedOut.count(), 2);
}

// The report goes by PRIVMSG to the nick in the lobby section's report_nick. Without the section
// it goes to Brannoc. With an empty value nothing is sent. Each case shows the error in the chat
// either way, and sendReport() sends without showing anything.
TEST_F(SessionTest, ErrorReportsGoToTheConfiguredNickOrNowhere)
{
    connectSession();
    struct Case {
        QByteArray ini;
        QStringList sent;
    };
    const Case cases[] = {
        {"", {"PRIVMSG Brannoc : it broke"}},
        {"[lobby]\nreport_nick = Keeper\n", {"PRIVMSG Keeper : it broke"}},
        {"[lobby]\nreport_nick =\n", {}},
    };
    for (const Case& c : cases) {
        // Each case writes its own ini before reporting, so the nick is read at report time.
        writeIni(c.ini);
        session->reportError(QStringLiteral("it broke"));
        sync();
        EXPECT_EQ(sentLines(), c.sent) << c.ini.constData();
        EXPECT_EQ(events->take(), QStringList{"chat[Error] it broke"}) << c.ini.constData();
    }
    writeIni("");
    session->sendReport(QStringLiteral("quietly"));
    sync();
    EXPECT_EQ(sentLines(), QStringList{"PRIVMSG Brannoc : quietly"});
    EXPECT_EQ(events->take(), QStringList());
}

// Without a connection, send() only adds an error line to the chat.
TEST_F(SessionTest, SendingWithoutAConnectionSaysSo)
{
    session->send(QStringLiteral("PRIVMSG #lobby :hello"));
    EXPECT_EQ(events->take(), QStringList{"chat[Error] Unable to send data."});
}

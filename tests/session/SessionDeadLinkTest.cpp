// Why a connection ended, as the session reports it, and the watch on a link that went quiet.
#include "SessionFixture.h"

#include "support/LocalServers.h"

namespace {
// The kind of end carried by the most recent disconnected signal in the spy.
LobbyEndKind endOf(const QSignalSpy& spy) { return spy.last().at(0).value<LobbyEnd>().kind; }
} // namespace

// Each case reconnects, lets the server say one line and checks the end's kind and detail. The
// ERROR reason and the KICK reason become the detail. Ban, full channel and nick replies carry an
// empty detail.
TEST_F(SessionTest, EveryEndOfAConnectionSaysWhy)
{
    struct Case {
        const char* name;
        QStringList serverLines; // sent after the connection is made; empty: the test's own action
        LobbyEndKind kind;
        QString detail;
    };
    const Case cases[] = {
        {"closed with a reason", {"ERROR :Closing Link: me (Server going down)"}, LobbyEndKind::ServerClosed,
         "Closing Link: me (Server going down)"},
        {"kicked", {":op!o@h KICK #lobby me :behave"}, LobbyEndKind::Kicked, "behave"},
        {"banned", {":irc.test.local 474 me #lobby :Cannot join channel (+b)"}, LobbyEndKind::Refused, ""},
        {"channel full", {":irc.test.local 471 me #lobby :Cannot join channel (+l)"}, LobbyEndKind::Refused, ""},
        {"nick in use", {":irc.test.local 433 * me :Nickname already in use"}, LobbyEndKind::NickInUse, ""},
        {"nick refused", {":irc.test.local 432 * me :Erroneous nickname"}, LobbyEndKind::NickInvalid, ""},
    };
    for (const Case& c : cases) {
        connectSession();
        QSignalSpy disconnected(session.get(), &LobbySession::disconnected);
        serverSays(c.serverLines);
        // Only in this case does the server hang up itself after its ERROR line; in every other
        // case the line alone must end the connection.
        if (QString(c.name) == "closed with a reason")
            peer->disconnectFromHost();
        // Waits for any disconnected signal, then reads the last one.
        ASSERT_TRUE(settles([&] { return !disconnected.isEmpty(); })) << c.name;
        const auto end = disconnected.last().at(0).value<LobbyEnd>();
        EXPECT_EQ(end.kind, c.kind) << c.name;
        EXPECT_EQ(end.detail, c.detail) << c.name;
    }
}

// One spy is kept over all three ends, so each check reads its last signal. The 200 ms login
// deadline passes without a greeting. The refused connect is a socket error with the refusal text
// as detail. The user's own Disconnect is its own kind.
TEST_F(SessionTest, TheLoginDeadlineARefusedConnectionAndTheUsersDisconnectAreToldApart)
{
    listen();
    QSignalSpy disconnected(session.get(), &LobbySession::disconnected);
    session->setLoginDeadlineMs(200);
    connectSession(loginAt(port())); // the server never greets
    ASSERT_TRUE(disconnected.wait(5000));
    EXPECT_EQ(endOf(disconnected), LobbyEndKind::LoginDeadline);

    session->open(loginAt(localservers::freePort()));
    ASSERT_TRUE(disconnected.wait(5000));
    EXPECT_EQ(endOf(disconnected), LobbyEndKind::SocketError);
    EXPECT_EQ(disconnected.last().at(0).value<LobbyEnd>().detail, "Connection refused");

    connectSession(loginAt(port()));
    session->disconnectFromLobby();
    // Checked without waiting: disconnectFromLobby() must emit disconnected before it returns, or
    // the last signal would still be the socket error.
    EXPECT_EQ(endOf(disconnected), LobbyEndKind::UserDisconnect);
}

// Sessions whose greeting is over, used to test the watch on a quiet link.
class DeadLinkTest : public SessionTest {
protected:
    // Connected, the greeting over: from here on only the link watch looks at the server.
    void connectAndGreet()
    {
        connectSession();
        // Both dead-link times are 300 ms, so PINGs come quickly enough for the 5 s waits below.
        session->setDeadLinkTimesMs(300, 300);
        serverSays({":irc.test.local 376 me :End of MOTD command"});
        sync();
        // Called only to discard what the greeting caused, the MODE and JOIN lines and the
        // "greeting ended" event, so each test starts with nothing sent and nothing shown.
        sentLines();
        events->take();
    }
    // The first PING of our own the server receives, waiting for it.
    QString ownPing()
    {
        // Keeps the last PING line seen; stays empty if settles() gives up, which callers assert
        // against.
        QString ping;
        settles([&] {
            for (const QString& line : sentLines())
                if (line.startsWith(QLatin1String("PING :")))
                    ping = line;
            return !ping.isEmpty();
        });
        return ping;
    }
};

TEST_F(DeadLinkTest, AQuietLinkIsAskedAndItsAnswerGoesNowhere)
{
    connectAndGreet();
    const QString first = ownPing();
    ASSERT_TRUE(first.startsWith("PING :skelmar-alive-")) << first.toStdString();
    // mid(6) drops the six characters "PING :" and leaves the token.
    const QString token = first.mid(6);
    // Answered with and without a prefix, as servers do: neither shows anywhere.
    serverSays({":irc.test.local PONG irc.test.local :" + token});
    const QString second = ownPing();
    ASSERT_FALSE(second.isEmpty());
    // A reused token would make this fail.
    EXPECT_NE(second, first) << "every PING of ours has a token of its own";
    serverSays({"PONG :" + second.mid(6)});
    // A third PING after two answers shows the watch goes on.
    ASSERT_FALSE(ownPing().isEmpty()) << "still watched after the answer";
    EXPECT_TRUE(session->isConnected());
    EXPECT_EQ(events->take(), QStringList()) << "the answers reach neither the chat nor any signal";
}

// After the first PING the server says one chat line and then nothing more. The session must give
// the link up as a dead link. With loss advice shown it first writes the error advice to the chat;
// otherwise it only reports the disconnect.
TEST_F(DeadLinkTest, ALinkThatDoesNotAnswerIsGivenUp)
{
    struct Case {
        const char* name;
        bool adviceShown;
        QStringList firstEvents;
    };
    const Case cases[] = {
        {"the session tells", true, {"chat[Error] The Skelmar server stopped answering. Press Connect to log in again."}},
        {"somebody else tells", false, {}},
    };
    for (const Case& c : cases) {
        // Set before connecting, so it holds for the whole connection.
        session->setLossAdviceShown(c.adviceShown);
        connectAndGreet();
        QSignalSpy disconnected(session.get(), &LobbySession::disconnected);
        ASSERT_FALSE(ownPing().isEmpty()) << c.name;
        // Anything at all from the server counts as an answer and starts the quiet spell anew.
        serverSays({":bob!b@h PRIVMSG #lobby :still here"});
        ASSERT_TRUE(disconnected.wait(5000)) << c.name;
        EXPECT_EQ(endOf(disconnected), LobbyEndKind::DeadLink) << c.name;
        const QStringList said = events->take();
        ASSERT_FALSE(said.isEmpty()) << c.name;
        // The first event is bob's chat line, proof it was read before the link was given up.
        EXPECT_TRUE(said.first().startsWith("chat[Channel]")) << c.name;
        const QStringList expected = c.firstEvents + QStringList{"chat[Info] * Disconnected *", "disconnected"};
        EXPECT_EQ(said.mid(1), expected) << c.name;
        EXPECT_FALSE(session->isConnected());
    }
}

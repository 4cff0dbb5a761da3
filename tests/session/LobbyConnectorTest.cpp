// The way in: the bootstrap reply decides whether and where the session connects.
#include "SessionFixture.h"

#include "lobby/LobbyConnector.h"
#include "support/BootstrapScramble.h"
#include "support/LocalServers.h"
#include "support/ScriptedTcpServer.h"

namespace {
// Wraps a body in a minimal 200 response whose Content-Length is the body's byte count: "0" gives
// "Content-Length: 1", and an empty body gives "Content-Length: 0", which the "empty body" case
// below relies on.
QByteArray httpReply(const QByteArray& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The nick has spaces on both sides so the first test can check that the session trims it to
// "Tester". The country and release codes reappear at the end of the USER line that test expects
// ("Skelmar 4C 2").
LobbyLogin player()
{
    LobbyLogin login;
    login.nick = QStringLiteral("  Tester ");
    login.behindRouter = false;
    login.countryCode = QStringLiteral("4C");
    login.releaseCode = QStringLiteral("2");
    return login;
}
} // namespace

// Each test gets one connector on the fixture's session and home configuration. Its four signals
// are recorded into events->all as plain text lines, so tests can compare the order of what
// happened as strings.
class LobbyConnectorTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        connector = std::make_unique<LobbyConnector>(*session, Configuration::ofHome(home.path()));
        // Chat lines are tagged with their kind's name, giving lines such as "connector[Error]
        // Connection error!" that the failure cases compare against.
        QObject::connect(connector.get(), &LobbyConnector::chatLine, events.get(), [this](const QString& text, ChatLineKind kind) {
            events->all << QStringLiteral("connector[%1] %2").arg(QLatin1String(kindName(kind)), text);
        });
        QObject::connect(connector.get(), &LobbyConnector::lobbyOpened, events.get(), [this] { events->all << "opened"; });
        QObject::connect(connector.get(), &LobbyConnector::failed, events.get(), [this] { events->all << "failed"; });
        QObject::connect(connector.get(), &LobbyConnector::updateRequired, events.get(), [this] { events->all << "update"; });
        // The bootstrap server has to be listening here, because configure() and the tests write
        // its port into the ini.
        ASSERT_TRUE(bootstrap.listen());
        listen();
    }
    void TearDown() override
    {
        // The connector was built on *session, so it is destroyed before the base class tears the
        // fixture down.
        connector.reset();
        SessionTest::TearDown();
    }
    // The configuration: the bootstrap at the scripted server, the lobby defaults at the
    // fixture's server, and whatever else the test adds.
    void configure(const QByteArray& more = QByteArray())
    {
        // Whatever `more` holds is appended after the [lobby] keys, so a bare key added without a
        // section header lands in [lobby].
        writeIni("[bootstrap]\ndirect = 127.0.0.1:" + QByteArray::number(bootstrap.port()) +
                 "/lobby/bootstrap.txt\n[lobby]\nhost = 127.0.0.1\nport = " + QByteArray::number(port()) +
                 "\nchannel = lobby\nkey = abc\n" + more);
    }
    // Waits until the attempt ended one way or the other.
    bool settled()
    {
        // Only the three end events count; chat lines alone do not. If none of them arrives within
        // 10 s, this returns false and the caller's assertion prints everything recorded.
        return settles([&] { return events->all.contains("opened") || events->all.contains("failed") || events->all.contains("update"); },
                       10000);
    }

    ScriptedTcpServer bootstrap;
    std::unique_ptr<LobbyConnector> connector;
};

TEST_F(LobbyConnectorTest, ACurrentReplyOpensTheSessionWithTheConfiguredLobby)
{
    configure();
    // A body of "0" with no fields after it leaves the lobby values as configured, so the session
    // goes to the fixture's own server.
    bootstrap.answer = httpReply("0");
    connector->connectToLobby(ProxySettings{}, player());
    ASSERT_TRUE(settled()) << events->all.join(u'\n').toStdString();
    // The request line carries the path taken from the [bootstrap] direct location.
    EXPECT_TRUE(bootstrap.received().startsWith("GET /lobby/bootstrap.txt HTTP/1.1\r\n"));
    EXPECT_EQ(connector->target().location, QStringLiteral("127.0.0.1:%1/lobby/bootstrap.txt").arg(bootstrap.port()));
    EXPECT_EQ(connector->replyBody(), QStringLiteral("0"));

    // The lobby connection reaches the fixture's server only after the reply has been read. Taking
    // it as `peer` gives the test the server side of that connection.
    ASSERT_TRUE(settles([&] { return server.hasPendingConnections(); }));
    peer = server.nextPendingConnection();
    ASSERT_TRUE(settles([&] { return session->isConnected(); }));
    EXPECT_EQ(session->ownNick(), QStringLiteral("Tester")) << "the nick is trimmed";
    EXPECT_EQ(session->channel(), QStringLiteral("#lobby"));
    EXPECT_EQ(session->channelKey(), QStringLiteral("abc"));
    // The 376 line ends the server's greeting before the sent lines are compared, so the expected
    // list runs through to the JOIN with the configured channel and key.
    serverSays({":irc.test.local 376 Tester :End of MOTD command"});
    sync();
    // The ini written by configure() has no password, so the "vell" in PASS does not come from
    // this test's configuration.
    EXPECT_EQ(sentLines(), QStringList({"PASS vell", "NICK Tester", "USER Tester 127.0.0.1 Skelmar :Skelmar 4C 2",
                                        "MODE Tester -x", "JOIN #lobby abc"}));
    // Only the first event is pinned down; more events may follow "opened".
    EXPECT_EQ(events->take().mid(0, 1), QStringList{"opened"});
}

TEST_F(LobbyConnectorTest, FieldsOfTheReplyOverrideTheDefaults)
{
    ScriptedTcpServer named;
    ASSERT_TRUE(named.listen());
    writeIni("[bootstrap]\ndirect = 127.0.0.1:" + QByteArray::number(bootstrap.port()) +
             "/b.txt\n[lobby]\nhost = elsewhere.invalid\nport = 1\npassword = s3cret\n");
    // The reply holds four scrambled fields after the leading "0", joined by "!". Going by the
    // assertions below, the first becomes the key, the second the channel, and the last two the
    // host and port. These replace the ini's unreachable elsewhere.invalid:1.
    bootstrap.answer = httpReply("0" + scrambled("k3y") + "!" + scrambled("games") + "!" + scrambled("127.0.0.1") + "!" +
                                 scrambled(QByteArray::number(named.port())));
    connector->connectToLobby(ProxySettings{}, player());
    ASSERT_TRUE(settled()) << events->all.join(u'\n').toStdString();
    // The password is not among the reply's fields, so the ini's s3cret is still the one sent
    // first.
    ASSERT_TRUE(settles([&] { return named.lines().size() >= 3; }));
    EXPECT_EQ(named.lines().first(), QStringLiteral("PASS s3cret"));
    EXPECT_EQ(session->channel(), QStringLiteral("#games"));
    EXPECT_EQ(session->channelKey(), QStringLiteral("k3y"));
    EXPECT_EQ(connector->lobbyValues().port, QString::number(named.port()));
}

TEST_F(LobbyConnectorTest, AnAttemptThatCannotOpenTheLobbySaysWhy)
{
    // A free port that nothing is listening on. Cases with an empty answer point the bootstrap
    // here so the connection is refused.
    const quint16 closed = localservers::freePort();
    struct Case {
        const char* name;
        QByteArray ini;
        QByteArray answer;          // the bootstrap server's reply; empty: nothing listens there
        ProxySettings proxy;
        QStringList expected;       // events, the lines compared by their start
    };
    ProxySettings badProxy;
    badProxy.enabled = true;
    badProxy.server = QStringLiteral("127.0.0.1");
    // "80.5" is not a whole number, so the proxy is refused before any connection is tried.
    badProxy.portText = QStringLiteral("80.5");
    // Both a body that starts with something other than "0" and an empty body end in "update"
    // alone. In each case the expected events are compared by their start, so the detail after an
    // error's prefix may vary.
    const Case cases[] = {
        {"obsolete", "", httpReply("1bcd!tlfmnbs"), {}, {"update"}},
        {"empty body: obsolete", "", httpReply(""), {}, {"update"}},
        {"refused", "[links]\ncommunity_domain = www.lobby.test\nstatus_domain = status.lobby.test\n", {}, {},
         {"connector[Error] Connection error!",
          "connector[Error] Unable to connect to server.  Either your net connection is broken or the server is down.  "
          "Check www.lobby.test or status.lobby.test for server status.",
          "failed"}},
        {"not found", "", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", {},
         {"connector[Error] Connection error!", "connector[Error] The bootstrap server answered 404", "failed"}},
        {"unusable proxy port", "", {}, badProxy,
         {"connector[Error] Error connecting: The proxy port \"80.5\" is not a number from 1 to 65535.", "failed"}},
        {"unusable lobby port", "", httpReply("0" + scrambled("abc") + "!" + scrambled("lobby") + "!" + scrambled("127.0.0.1") + "!" +
                                              scrambled("66000")),
         {},
         {"connector[Error] Error connecting: The lobby port \"66000\" is not a number from 1 to 65535.", "failed"}},
        // A typo must not leave the connection unencrypted without a word.
        {"tls neither yes nor no", "[lobby]\ntls = maybe\n", {}, {},
         {"connector[Error] Error connecting: [lobby] tls = maybe in skelmar.ini is neither yes nor no.", "failed"}},
    };
    // Each case gets a fresh bootstrap server and rewrites the ini with no [lobby] defaults,
    // unless the case adds some. Events are cleared before and after each case, so one case's
    // leftovers cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTcpServer http;
        http.answer = c.answer;
        ASSERT_TRUE(http.listen());
        writeIni("[bootstrap]\ndirect = 127.0.0.1:" + QByteArray::number(c.answer.isEmpty() ? closed : http.port()) +
                 "/b.txt\n" + c.ini);
        events->reset();
        connector->connectToLobby(c.proxy, player());
        ASSERT_TRUE(settled()) << events->all.join(u'\n').toStdString();
        const QStringList got = events->take();
        // The counts must match exactly, so an extra event such as "opened" after an error fails
        // the case.
        ASSERT_EQ(got.size(), c.expected.size()) << got.join(u'\n').toStdString();
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i].startsWith(c.expected[i])) << got[i].toStdString();
        // No attempt may reach the fixture's lobby server, whatever stopped it.
        EXPECT_FALSE(server.hasPendingConnections()) << "no lobby connection";
        EXPECT_FALSE(session->isConnected());
        events->reset();
    }
}

TEST_F(LobbyConnectorTest, AFieldThatCannotBeUnscrambledIsReportedAndTheRestStillServes)
{
    configure();
    // The field in the key's position is a single zero byte, which cannot be unscrambled, followed
    // by a valid channel field.
    bootstrap.answer = httpReply(QByteArray("0") + '\0' + "!" + scrambled("lobby"));
    connector->connectToLobby(ProxySettings{}, player());
    ASSERT_TRUE(settled()) << events->all.join(u'\n').toStdString();
    const QStringList got = events->take();
    ASSERT_GE(got.size(), 3);
    // This line and the next come tagged "chat", not "connector". The error is reported, and
    // sending that report fails because the session is not connected yet.
    EXPECT_TRUE(got[0].startsWith(QLatin1String("chat[Error] Uh, we have a problem: Invalid procedure call or argument")))
        << got[0].toStdString();
    EXPECT_EQ(got[1], QStringLiteral("chat[Error] Unable to send data.")) << "not connected yet: the report cannot go out";
    EXPECT_EQ(got[2], QStringLiteral("opened"));
    // The channel key comes out empty rather than the configured "abc": the field that failed
    // replaces the default with nothing.
    EXPECT_EQ(session->channelKey(), QString());
}

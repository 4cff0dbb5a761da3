// Connect asks the bootstrap server first; what it answers decides where the lobby is, or
// that this release must be updated.
#include "LobbyFixture.h"

#include "common/AnsiCodePage.h"
#include "lobby/LobbyConnector.h"
#include "lobby/LobbySession.h"
#include "support/BootstrapScramble.h"
#include "ui/frmUpdate.h"

#include <QSignalBlocker>

namespace {
// Closed at the moment of asking: a connection there is refused.
quint16 closedPort() { return localservers::freePort(); }
} // namespace

// Points the configured lobby at a scripted server that records each connection and line; each
// test then serves or scripts its own bootstrap reply.
class LobbyBootstrapTest : public LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        // The lobby listens before lobbyAt so that its port is known.
        ASSERT_TRUE(lobby.listen());
        lobbyAt(lobby.port());
    }
    // The update notice the window shows, if any.
    frmUpdate* notice() const { return window ? window->findChild<frmUpdate*>() : nullptr; }
    // Serves body with python's http.server and points the bootstrap location at it.
    void serve(const QByteArray& body)
    {
        // The body is stored before the server starts, so the first request already finds it.
        ASSERT_TRUE(http.put("/bootstrap.txt", body));
        ASSERT_TRUE(http.start()) << http.why().toStdString();
        bootstrapAt(http.port());
    }
    // Three lines at the lobby are taken as proof that the login was sent.
    bool loggedIn() { return lobby.lines().size() >= 3; }

    ScriptedTcpServer lobby; // records what the program sends to the lobby
    localservers::HttpServer http;
};

TEST_F(LobbyBootstrapTest, ACurrentReplyWithNoFieldsConnectsWithTheConfiguredValues)
{
    // A lone leading "0" marks a current release with no fields, so every lobby value comes from
    // the configuration.
    serve("0");
    // The surrounding blanks are trimmed off the nick before it is locked.
    frmSkelmar& w = startReady("  Tester ");
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    // Connect is disabled as soon as it is clicked, before the reply arrives.
    EXPECT_FALSE(w.cmdConnect->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return loggedIn(); })) << w.chatText().toStdString();

    // The host keeps the port and the path is held apart from it; both come from the location.
    EXPECT_EQ(w.core().connector().target().location, QStringLiteral("127.0.0.1:%1/bootstrap.txt").arg(http.port()));
    EXPECT_EQ(w.core().connector().target().host, QStringLiteral("127.0.0.1:%1").arg(http.port()));
    EXPECT_EQ(w.core().connector().target().path, "/bootstrap.txt");
    EXPECT_EQ(w.core().connector().replyBody(), "0");
    EXPECT_FALSE(w.core().connector().isAsking());
    EXPECT_EQ(w.core().session().channel(), "#lobby");
    EXPECT_EQ(w.core().session().channelKey(), "abc");
    EXPECT_EQ(w.core().connector().lobbyValues().host, "127.0.0.1");
    EXPECT_EQ(w.core().connector().lobbyValues().port, QString::number(lobby.port()));

    // The lobby connection has begun with the nick locked.
    EXPECT_EQ(w.core().session().ownNick(), "Tester");
    EXPECT_EQ(w.txtNick->text(), "Tester");
    EXPECT_FALSE(w.txtNick->isEnabled());
    // A locked nick field is drawn on a base colour other than the application's.
    EXPECT_NE(w.txtNick->palette().color(QPalette::Base), QApplication::palette(w.txtNick).color(QPalette::Base));
    EXPECT_TRUE(w.cmdDisconnect->isEnabled());
    EXPECT_FALSE(w.cmdConnect->isEnabled());
    // The timeout timer runs once the lobby connection has begun.
    EXPECT_TRUE(w.core().timer("timTimeout")->isActive());
    EXPECT_TRUE(w.core().session().isConnected());
    EXPECT_TRUE(w.chatText().contains("> Connected to Skelmar server.\r\nLogging in...\r\n")) << w.chatText().toStdString();
}

TEST_F(LobbyBootstrapTest, FieldsOfTheReplyOverrideTheDefaultsOneByOne)
{
    // Only the key: the rest stays as configured, so the configured lobby is reached.
    serve("0" + scrambled("xya"));
    frmSkelmar& w = startReady();
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return loggedIn(); })) << w.chatText().toStdString();
    EXPECT_EQ(w.core().session().channelKey(), "xya");
    EXPECT_EQ(w.core().session().channel(), "#lobby");
    EXPECT_EQ(w.core().connector().lobbyValues().port, QString::number(lobby.port()));
}

TEST_F(LobbyBootstrapTest, AReplyNamingTheLobbyIsFollowedEvenWhenTheDefaultsPointElsewhere)
{
    ScriptedTcpServer named;
    ASSERT_TRUE(named.listen());
    // The configured port is closed, so reaching the named server proves that the reply's host and
    // port were used.
    setIni("lobby", "port", QString::number(closedPort()));
    // The fields come in the order key, channel, host, port, joined by "!"; the channel is given
    // without its "#".
    serve("0" + scrambled("k3y") + "!" + scrambled("games") + "!" + scrambled("127.0.0.1") + "!" +
          scrambled(QByteArray::number(named.port())));
    frmSkelmar& w = startReady();
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return named.lines().size() >= 3; })) << w.chatText().toStdString();
    // The session puts a "#" in front of the channel from the reply.
    EXPECT_EQ(w.core().session().channel(), "#games");
    EXPECT_EQ(w.core().session().channelKey(), "k3y");
    EXPECT_EQ(w.core().connector().lobbyValues().port, QString::number(named.port()));
}

TEST_F(LobbyBootstrapTest, ChunkedRepliesAreReadWhole)
{
    ScriptedTcpServer chunked;
    // The chunks carry a one-byte "0" and then the three-byte key field, and the zero-size chunk
    // ends the body; the reply is read only once it is whole.
    chunked.answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\n\r\n"
                     "1\r\n0\r\n3\r\n" + scrambled("k3y") + "\r\n0\r\n\r\n";
    ASSERT_TRUE(chunked.listen());
    bootstrapAt(chunked.port());
    frmSkelmar& w = startReady();
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return loggedIn(); })) << w.chatText().toStdString();
    EXPECT_EQ(w.core().session().channelKey(), "k3y");
}

TEST_F(LobbyBootstrapTest, AnObsoleteReleaseSeesTheUpdateNoticeAndNeverConnects)
{
    // Replies taken as obsolete: a leading "1" alone, an empty body, and a leading "1" followed by
    // fields.
    for (const QByteArray& body : {QByteArray("1"), QByteArray(), QByteArray("1bcd!tlfmnbs")}) {
        SCOPED_TRACE(body.constData());
        ScriptedTcpServer server;
        // Content-Length makes even the empty body a complete HTTP reply, unlike the broken
        // answers tested further down.
        server.answer = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        ASSERT_TRUE(server.listen());
        bootstrapAt(server.port());
        frmSkelmar& w = startReady();
        QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return notice() && notice()->isVisible(); }))
            << w.chatText().toStdString();
        // The short wait gives a wrongly started lobby connection time to show before the count is
        // checked.
        QTest::qWait(100);
        EXPECT_EQ(lobby.connections(), 0);
        EXPECT_FALSE(w.cmdConnect->isEnabled());
        // Connect stays disabled, but the nick is not locked and the timeout is not armed.
        EXPECT_TRUE(w.txtNick->isEnabled());
        EXPECT_FALSE(w.core().timer("timTimeout")->isActive());
    }
}

TEST_F(LobbyBootstrapTest, ARefusedBootstrapSaysWhereToCheckAndAllowsAnotherTry)
{
    // Both domains from the settings are named in the error message.
    setIni("links", "community_domain", "www.lobby.test");
    setIni("links", "status_domain", "status.lobby.test");
    // Nothing listens on the freed port, so the request is refused.
    bootstrapAt(closedPort());
    frmSkelmar& w = startReady();
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    // Connect being enabled again marks the failed try as over.
    ASSERT_TRUE(waitUntil([&] { return w.cmdConnect->isEnabled(); }));
    EXPECT_TRUE(w.chatText().contains(
        "Connection error!\r\nUnable to connect to server.  Either your net connection is broken or the server is "
        "down.  Check www.lobby.test or status.lobby.test for server status.\r\n"))
        << w.chatText().toStdString();
    EXPECT_EQ(lobby.connections(), 0);
}

TEST_F(LobbyBootstrapTest, AReplyThatIsNotHttpIsAConnectionErrorNotAnUpdate)
{
    // One answer has no status line and the other has no blank line after its headers; both end
    // early, which is a connection error rather than an update.
    for (const QByteArray& answer : {QByteArray("0\r\n"), QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n")}) {
        SCOPED_TRACE(answer.constData());
        ScriptedTcpServer broken;
        broken.answer = answer;
        ASSERT_TRUE(broken.listen());
        bootstrapAt(broken.port());
        frmSkelmar& w = startReady();
        QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return w.cmdConnect->isEnabled(); }));
        EXPECT_TRUE(w.chatText().contains("Connection error!\r\nThe bootstrap server closed the connection before a "
                                          "complete HTTP reply arrived."))
            << w.chatText().toStdString();
        EXPECT_FALSE(notice());
        EXPECT_EQ(lobby.connections(), 0);
    }
}

TEST_F(LobbyBootstrapTest, AnErrorStatusIsNamed)
{
    serve("0");
    // The file is served at /bootstrap.txt, so asking for /missing.txt gets a 404, which the
    // message names.
    bootstrapAt(http.port(), "/missing.txt");
    frmSkelmar& w = startReady();
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return w.cmdConnect->isEnabled(); }));
    EXPECT_TRUE(w.chatText().contains("Connection error!\r\nThe bootstrap server answered 404")) << w.chatText().toStdString();
}

TEST_F(LobbyBootstrapTest, GoesThroughARealProxyWhenTheSettingsSaySo)
{
    serve("0");
    localservers::Tinyproxy proxy;
    ASSERT_TRUE(proxy.start()) << proxy.why().toStdString();
    // Through a proxy, the request path is the full address taken from this setting; the direct
    // bootstrap port is closed.
    setIni("bootstrap", "proxy", QStringLiteral("http://127.0.0.1:%1/bootstrap.txt").arg(http.port()));
    bootstrapAt(closedPort()); // asked directly, the request would be refused
    frmSkelmar& w = startReady();
    // The proxy settings change after the window has started, so they are read when Connect is
    // clicked.
    settings->setCheck(Settings::Check::UseProxy, 1);
    settings->setProxyServer("127.0.0.1");
    settings->setProxyPortText(QString::number(proxy.port()));

    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return loggedIn(); })) << w.chatText().toStdString();
    // With the proxy in use, the target host is the proxy server and the path is the full address.
    EXPECT_EQ(w.core().connector().target().host, "127.0.0.1");
    EXPECT_EQ(w.core().connector().target().path, QStringLiteral("http://127.0.0.1:%1/bootstrap.txt").arg(http.port()));
}

TEST_F(LobbyBootstrapTest, AProxyWithoutServerOrPortIsPassedBy)
{
    serve("0");
    frmSkelmar& w = startReady();
    settings->setCheck(Settings::Check::UseProxy, 1);
    struct Case {
        const char* server;
        const char* port;
    };
    // A proxy missing either its server or its port is passed by, and the bootstrap is asked
    // directly.
    for (const Case& c : {Case{"", "3128"}, Case{"127.0.0.1", ""}}) {
        SCOPED_TRACE(c.server);
        settings->setProxyServer(c.server);
        settings->setProxyPortText(c.port); // an empty port as a first run can leave it
        // The count before the click separates each case's lobby connection from the last one.
        const int before = lobby.connections();
        QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return lobby.connections() > before && lobby.lines().size() >= 3; }))
            << w.chatText().toStdString();
        EXPECT_EQ(w.core().connector().target().host, QStringLiteral("127.0.0.1:%1").arg(http.port()));
        // Disconnecting lets the next case's click start a new connection.
        w.cmdDisconnect_Click();
    }
}

TEST_F(LobbyBootstrapTest, AProxyPortOutOfRangeFailsTheConnectWithAClearMessage)
{
    ScriptedTcpServer bootstrap;
    ASSERT_TRUE(bootstrap.listen());
    bootstrapAt(bootstrap.port());
    frmSkelmar& w = startReady();
    settings->setCheck(Settings::Check::UseProxy, 1);
    settings->setProxyServer("127.0.0.1");
    // Ports above 65535, zero, negative or not whole are each refused before anything is asked,
    // and Connect stays usable.
    for (const char* port : {"70000", "0", "-1", "80.5"}) {
        settings->setProxyPortText(port);
        QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
        EXPECT_TRUE(w.chatText().endsWith(QStringLiteral("Error connecting: The proxy port \"%1\" is not a number from 1 "
                                                         "to 65535. Correct it in Tools > Settings, or switch the proxy "
                                                         "off.\r\n")
                                              .arg(port)))
            << w.chatText().toStdString();
        EXPECT_TRUE(w.cmdConnect->isEnabled());
    }
    QTest::qWait(50);
    // The bootstrap server never saw a connection.
    EXPECT_EQ(bootstrap.connections(), 0);
}

TEST_F(LobbyBootstrapTest, AFieldThatCannotBeUnscrambledIsReportedAndTheRestGoesOn)
{
    // The explicit length keeps the embedded NUL, which a QByteArray built from a plain C string
    // would stop at.
    serve(QByteArray("0bc\0d", 5));
    frmSkelmar& w = startReady();
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return loggedIn(); })) << w.chatText().toStdString();
    // The field that cannot be unscrambled is reported in the chat, but the login still goes
    // ahead.
    EXPECT_TRUE(w.chatText().contains("Uh, we have a problem: Invalid procedure call or argument")) << w.chatText().toStdString();
    // The part of the key before the bad byte is kept, as "ab".
    EXPECT_EQ(w.core().session().channelKey(), "ab");
}

TEST_F(LobbyBootstrapTest, ValuesThatWouldBreakIrcLinesAreRefused)
{
    // A channel carrying CR LF would end one IRC line and begin another command, so the connect is
    // refused.
    serve("0" + scrambled("abc") + "!" + scrambled("lobby\r\nQUIT"));
    frmSkelmar& w = startReady();
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return w.cmdConnect->isEnabled(); })) << w.chatText().toStdString();
    EXPECT_TRUE(w.chatText().contains("Error connecting: The channel name contains blanks or control characters"))
        << w.chatText().toStdString();
    QTest::qWait(50);
    EXPECT_EQ(lobby.connections(), 0);
    // The refused connect leaves the nick field unlocked.
    EXPECT_TRUE(w.txtNick->isEnabled());
}

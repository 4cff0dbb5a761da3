// Encrypted lobby connections against ngircd with a TLS port and certificates made by the test:
// a trusted certificate logs in; an unknown authority, another name and an expired certificate
// each end the attempt with their own reason, and nothing of the login ever crosses the wire in
// the clear (a relay between the session and the server keeps every byte the session sent).
#include "SessionFixture.h"

#include "lobby/LobbyConnector.h"
#include "support/RawIrcClient.h"
#include "support/ScriptedTcpServer.h"
#include "support/TlsLobbyServer.h"

#include <QSignalSpy>

namespace {
// The certificates take a few seconds to make: once for every test here.
tlslobby::TestCertificates& certificates()
{
    // The function-local statics make the certificates once per process. The EXPECT runs on every
    // call, so each test reports a failed make, not only the first.
    static tlslobby::TestCertificates made;
    static const bool ok = made.make();
    EXPECT_TRUE(ok) << made.why().toStdString();
    return made;
}

// What may never be seen unencrypted: the password and the login lines.
bool holdsLoginInClear(const QByteArray& wire)
{
    // These are plain substring checks on the raw bytes. "vell" is the password the login sends in
    // PASS, so an unencrypted login would match at least one of them.
    return wire.contains("PASS ") || wire.contains("NICK ") || wire.contains("USER ") || wire.contains("vell");
}
} // namespace

// Adds records of status changes and certificate refusals to the shared fixture, so tests can
// check that Connected was never reached and in what order the refusal came.
class SessionTlsTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        QObject::connect(session.get(), &LobbySession::statusChanged, session.get(),
                [this](LobbyStatus status) { statuses << status; });
        // The prefix "certificate refused: " is 21 characters long, and "chat[Error] " is 12. The
        // trusted-certificate test relies on both lengths to compare the two texts.
        QObject::connect(session.get(), &LobbySession::certificateRefused, session.get(),
                [this](const QString& reason) { events->all << "certificate refused: " + reason; });
    }

    // The host is set to the certificate test name, so the name is checked against the certificate
    // even when the port is the relay's and not the server's.
    static LobbyLogin tlsLogin(quint16 port, const QString& caFile)
    {
        LobbyLogin login = loginAt(port);
        login.host = QString::fromLatin1(tlslobby::TestCertificates::kHostName);
        login.tls = true;
        login.tlsCaFile = caFile;
        return login;
    }
    QString everything() const { return events->all.join(u'\n'); }
    QStringList errors() const { return events->all.filter(QStringLiteral("chat[Error] ")); }

    QList<LobbyStatus> statuses;
};

// Each case starts its own ngircd with one certificate behind a recording relay. Only the trusted
// certificate may log in; each other certificate must end the attempt with its own wording.
TEST_F(SessionTlsTest, OnlyATrustedCertificateLogsIn)
{
    tlslobby::TestCertificates& made = certificates();
    ASSERT_TRUE(made.why().isEmpty());
    struct Case {
        const char* name;
        QString certificate;
        QString refusal; // empty: the login completes
    };
    const Case cases[] = {
        {"trusted", made.good(), {}},
        {"unknown authority", made.unknownAuthority(),
         "The lobby server localhost was not trusted: its certificate is signed by an unknown authority"},
        {"another name", made.otherName(),
         "The lobby server localhost was not trusted: its certificate is for another name (lobby.elsewhere.test)."},
        {"expired", made.expired(),
         "The lobby server localhost was not trusted: its certificate has expired (valid until 2021-01-01 00:00 UTC)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tlslobby::TlsNgircd ngircd(c.certificate, made.dhParams());
        ASSERT_TRUE(ngircd.start()) << ngircd.why().toStdString();
        // The relay keeps every byte the session sent, so the test can check what actually crossed
        // the wire.
        tlslobby::RecordingRelay relay(ngircd.port());
        ASSERT_TRUE(relay.listening());
        // Events and statuses are cleared per case, so each case's checks see only its own
        // attempt.
        events->reset();
        statuses.clear();

        session->open(tlsLogin(relay.port(), made.authority()));
        if (c.refusal.isEmpty()) {
            ASSERT_TRUE(settles([&] { return events->all.contains("login complete"); }, 15000)) << everything().toStdString();
            // Exactly one line announcing encryption, which must also say the certificate of
            // localhost checked out.
            const QStringList encrypted = events->all.filter(QStringLiteral("chat[Info] The connection is encrypted (TLS 1."));
            ASSERT_EQ(encrypted.size(), 1) << everything().toStdString();
            EXPECT_TRUE(encrypted.first().endsWith(QStringLiteral("; the certificate of localhost checked out.")));
            EXPECT_TRUE(errors().isEmpty()) << everything().toStdString();
            // Encrypted both ways: the server's channel reaches the session, and a line said
            // now reaches another player.
            RawIrcClient bob;
            // Bob joins in plain text on the server's other port; his receiving the line proves
            // the session's encrypted sends arrive.
            ASSERT_TRUE(bob.join(ngircd.plainPort(), "bob")) << bob.received.constData();
            session->send(QStringLiteral("PRIVMSG #lobby :hello over TLS"));
            EXPECT_TRUE(bob.waitFor("PRIVMSG #lobby :hello over TLS")) << bob.received.constData();
            // The message reached bob, yet never appeared in the relay's bytes, so it went through
            // encrypted.
            EXPECT_FALSE(relay.fromClients().contains("hello over TLS"));
            // Disconnects before the iteration ends, while this case's server and relay are still
            // alive.
            session->disconnectFromLobby();
        } else {
            ASSERT_TRUE(settles([&] { return events->all.contains("disconnected"); }, 15000)) << everything().toStdString();
            ASSERT_EQ(errors().size(), 1) << everything().toStdString();
            EXPECT_TRUE(errors().first().startsWith(QStringLiteral("chat[Error] ") + c.refusal)) << everything().toStdString();
            // The refusal is signalled before the attempt ends, with the text the user reads.
            const QStringList refused = events->all.filter(QStringLiteral("certificate refused: "));
            ASSERT_EQ(refused.size(), 1) << everything().toStdString();
            // Strips both prefixes (21 and 12 characters) to show the signalled reason is exactly
            // the text the user reads.
            EXPECT_EQ(refused.first().mid(21), errors().first().mid(12));
            // The refusal must come before "disconnected" in the record.
            EXPECT_LT(events->all.indexOf(refused.first()), events->all.indexOf("disconnected"));
            // A refused certificate never counts as connected, in events, in status changes or in
            // isConnected.
            EXPECT_FALSE(events->all.contains("connected"));
            EXPECT_FALSE(statuses.contains(LobbyStatus::Connected));
            EXPECT_FALSE(session->isConnected());
        }
        // The relay's first bytes must be a TLS ClientHello; only 16 bytes are shown in hex on
        // failure.
        EXPECT_TRUE(tlslobby::startsWithClientHello(relay.fromClients())) << relay.fromClients().left(16).toHex().constData();
        EXPECT_FALSE(holdsLoginInClear(relay.fromClients()));
        // A single connection through the relay: a refused handshake is never followed by a plain
        // retry.
        EXPECT_EQ(relay.connections(), 1) << "one attempt, no plain retry";
    }
}

// The other lobby server known to work, set up as the README tells its operators.
TEST_F(SessionTlsTest, InspircdWithItsGnutlsModuleLogsInToo)
{
    tlslobby::TestCertificates& made = certificates();
    // The same good certificate, served by InspIRCd instead of ngircd.
    tlslobby::TlsInspircd inspircd(made.good(), made.dhParams());
    ASSERT_TRUE(inspircd.start()) << inspircd.why().toStdString();
    tlslobby::RecordingRelay relay(inspircd.port());
    ASSERT_TRUE(relay.listening());
    session->open(tlsLogin(relay.port(), made.authority()));
    ASSERT_TRUE(settles([&] { return events->all.contains("login complete"); }, 15000)) << everything().toStdString();
    EXPECT_EQ(events->all.filter(QStringLiteral("chat[Info] The connection is encrypted (TLS 1.")).size(), 1);
    EXPECT_TRUE(tlslobby::startsWithClientHello(relay.fromClients()));
    EXPECT_FALSE(holdsLoginInClear(relay.fromClients()));
}

TEST_F(SessionTlsTest, TheSystemsAuthoritiesAloneDoNotTrustATestAuthority)
{
    tlslobby::TestCertificates& made = certificates();
    tlslobby::TlsNgircd ngircd(made.good(), made.dhParams());
    ASSERT_TRUE(ngircd.start()) << ngircd.why().toStdString();
    // An empty authority file leaves only the system's authorities, which do not include the
    // test's own authority.
    session->open(tlsLogin(ngircd.port(), QString()));
    ASSERT_TRUE(settles([&] { return events->all.contains("disconnected"); }, 15000)) << everything().toStdString();
    ASSERT_EQ(errors().size(), 1) << everything().toStdString();
    EXPECT_TRUE(errors().first().contains(QStringLiteral("signed by an unknown authority"))) << everything().toStdString();
    // The error names the tls_ca setting, so the user knows what to change.
    EXPECT_TRUE(errors().first().contains(QStringLiteral("[lobby] tls_ca"))) << "says what to do";
}

TEST_F(SessionTlsTest, AnAuthorityFileThatCannotBeUsedEndsTheAttemptBeforeAnyConnection)
{
    // A plain listener. The asserts below check that no connection to it was ever attempted.
    listen();
    const QString notPem = home.filePath(QStringLiteral("not-a-certificate.pem"));
    // A file with PEM armour but no valid body, so it is readable yet holds no certificate.
    ASSERT_TRUE(writeIniFile(notPem, "-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n"));
    const QString missing = home.filePath(QStringLiteral("missing.pem"));
    const struct {
        QString file;
        QString why;
    } cases[] = {{missing, "cannot be read"}, {notPem, "holds no certificate in PEM form"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        events->reset();
        session->open(tlsLogin(port(), c.file));
        ASSERT_TRUE(settles([&] { return events->all.contains("disconnected"); })) << everything().toStdString();
        ASSERT_EQ(errors().size(), 1) << everything().toStdString();
        EXPECT_TRUE(errors().first().startsWith(QStringLiteral("chat[Error] The certificate authority file %1 ([lobby] tls_ca "
                                                               "in skelmar.ini) %2")
                                                    .arg(c.file, c.why)))
            << everything().toStdString();
        // A bad authority file is reported through the same refusal signal as a bad certificate.
        EXPECT_EQ(events->all.filter(QStringLiteral("certificate refused: ")).size(), 1);
        EXPECT_FALSE(server.hasPendingConnections()) << "nothing may connect";
    }
}

TEST_F(SessionTlsTest, APlainServerSeesAHandshakeAndNoLoginLine)
{
    listen();
    session->open(tlsLogin(port(), certificates().authority()));
    // The session connects to a plain server that does not speak TLS; waiting for six bytes gives
    // enough to recognise a ClientHello.
    ASSERT_TRUE(settles([this] { return server.hasPendingConnections(); }));
    peer = server.nextPendingConnection();
    ASSERT_TRUE(settles([this] {
        received += peer->readAll();
        return received.size() >= 6;
    }));
    EXPECT_TRUE(tlslobby::startsWithClientHello(received)) << received.left(16).toHex().constData();
    // The handshake is under way and the user types a line: it is refused, not held back.
    EXPECT_EQ(session->status(), LobbyStatus::Connecting);
    // While the handshake is under way, a typed line is refused at once with the usual error and
    // never queued for later.
    session->send(QStringLiteral("PRIVMSG #lobby :too early"));
    EXPECT_TRUE(events->all.contains("chat[Error] Unable to send data."));

    // A plain IRC server greets; the session's handshake fails on it.
    serverSays({":irc.test.local NOTICE * :*** Looking up your hostname"});
    ASSERT_TRUE(settles([&] { return events->all.contains("disconnected"); })) << everything().toStdString();
    received += peer->readAll();
    EXPECT_FALSE(holdsLoginInClear(received));
    // Neither the login nor the line typed too early ever reached the plain server.
    EXPECT_FALSE(received.contains("too early"));
    const QStringList failed = events->all.filter(QStringLiteral("chat[Error] The encrypted connection to the Skelmar server "
                                                                 "could not be set up ("));
    EXPECT_EQ(failed.size(), 1) << everything().toStdString();
    // A broken handshake is not a certificate refusal: the refusal signal stays silent.
    EXPECT_TRUE(events->all.filter(QStringLiteral("certificate refused")).isEmpty());
    EXPECT_FALSE(statuses.contains(LobbyStatus::Connected));
}

TEST_F(SessionTlsTest, AServerThatNeverAnswersTheHandshakeTimesOut)
{
    listen();
    // 300 ms is short enough that the silent listener makes the handshake miss its deadline.
    session->setConnectTimeoutMs(300);
    // Connected by address, so the short time-out meets the handshake and not the name lookup
    // (which may take longer than that on a loaded machine); the name is still the one checked.
    LobbyLogin login = tlsLogin(port(), certificates().authority());
    // A fixed address skips the name lookup, as the comment above explains.
    login.address = QStringLiteral("127.0.0.1");
    session->open(login);
    ASSERT_TRUE(settles([&] { return events->all.contains("timed out"); })) << everything().toStdString();
    // The message gives the port and says nothing was sent, so the user can tell a wrong port from
    // a lost login.
    EXPECT_TRUE(events->all.contains(QStringLiteral("chat[Error] The Skelmar server accepted the connection on port %1 but "
                                                    "did not set up encryption in time. Nothing was sent. Check that this "
                                                    "is the lobby's TLS port, then press Connect to try again.")
                                         .arg(port())))
        << everything().toStdString();
    EXPECT_FALSE(session->isConnected());
}

// The whole way in: skelmar.ini turns TLS on and names the authority file relative to itself.
TEST_F(SessionTlsTest, TheConfigurationTurnsTlsOnThroughTheBootstrap)
{
    tlslobby::TestCertificates& made = certificates();
    tlslobby::TlsNgircd ngircd(made.good(), made.dhParams());
    ASSERT_TRUE(ngircd.start()) << ngircd.why().toStdString();
    ASSERT_TRUE(QFile::copy(made.authority(), home.filePath(QStringLiteral("community-ca.pem"))));
    ScriptedTcpServer bootstrap;
    // A minimal HTTP reply from a scripted server; the login still reaches ngircd through the
    // [lobby] values written below.
    bootstrap.answer = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n0";
    ASSERT_TRUE(bootstrap.listen());
    // tls_ca is a bare file name; the authority was copied beside skelmar.ini just above, so it
    // resolves relative to the ini's directory.
    writeIni("[bootstrap]\ndirect = 127.0.0.1:" + QByteArray::number(bootstrap.port()) +
             "/b.txt\n[lobby]\nhost = localhost\nport = " + QByteArray::number(ngircd.port()) +
             "\nchannel = lobby\nkey = abc\ntls = yes\ntls_ca = community-ca.pem\n");
    // The connector reads skelmar.ini through configuration(), which is how tls = yes reaches the
    // session here.
    LobbyConnector connector(*session, configuration());
    LobbyLogin player;
    player.nick = QStringLiteral("Tester");
    player.countryCode = QStringLiteral("-");
    player.releaseCode = QStringLiteral("2");
    connector.connectToLobby(ProxySettings{}, player);
    ASSERT_TRUE(settles([&] { return events->all.contains("login complete"); }, 15000)) << everything().toStdString();
    EXPECT_TRUE(everything().contains(QStringLiteral("The connection is encrypted"))) << everything().toStdString();
}

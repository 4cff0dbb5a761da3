#pragma once
// A session connected to a lobby "server" played by the test on 127.0.0.1: what the session
// sends can be read, and what the server sends goes through the session's socket and reader.
#include "ScriptedServices.h"
#include "SessionEvents.h"
#include "support/IniFileWriter.h"

#include "common/Configuration.h"
#include "lobby/LobbySession.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// Polls the event loop until `done` or the deadline.
inline bool settles(const std::function<bool()>& done, int timeoutMs = 5000) { return QTest::qWaitFor(done, timeoutMs); }

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        session = std::make_unique<LobbySession>(names, pings, configuration());
        events = std::make_unique<SessionEvents>(*session, Configuration::ofHome(home.path()));
        // The status is looked at once a second; the tests need not wait that long for it.
        timer("timerStatus")->setInterval(20);
    }

    void TearDown() override
    {
        events.reset();
        session.reset();
        delete peer.data();
    }

    // The home's skelmar.ini (writeIni writes it), for what reads the configuration.
    Configuration configuration() const { return Configuration::ofHome(home.path()); }

    QTimer* timer(const char* name) const { return session->findChild<QTimer*>(QLatin1String(name)); }

    static LobbyLogin loginAt(quint16 port)
    {
        LobbyLogin login;
        login.host = QStringLiteral("127.0.0.1");
        login.port = port;
        login.channel = QStringLiteral("#lobby");
        login.channelKey = QStringLiteral("abc");
        login.password = QStringLiteral("vell");
        login.nick = QStringLiteral("me");
        login.behindRouter = true;
        login.countryCode = QStringLiteral("-");
        login.releaseCode = QStringLiteral("2");
        return login;
    }

    // Opens the session on the test's server and waits until the login went out and the status
    // shows the connection; what was said and sent until then is set aside.
    void connectSession(const LobbyLogin& login)
    {
        ASSERT_TRUE(server.isListening());
        delete peer.data();
        received.clear();
        consumed_ = 0;
        session->open(login);
        ASSERT_TRUE(settles([this] { return server.hasPendingConnections(); }));
        peer = server.nextPendingConnection();
        ASSERT_TRUE(settles([this] { return peek().size() >= 3; })) << received.constData();
        ASSERT_TRUE(settles([this] { return session->shownStatus() == LobbyStatus::Connected; }));
        sentLines();
        events->take();
    }
    void connectSession()
    {
        listen();
        connectSession(loginAt(port()));
    }
    void listen()
    {
        if (!server.isListening()) {
            ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        }
    }
    quint16 port() const { return server.serverPort(); }

    void serverSends(const QByteArray& bytes)
    {
        ASSERT_TRUE(peer);
        peer->write(bytes);
        peer->flush();
    }
    // Lines as the server sends them (CR LF added).
    void serverSays(const QStringList& lines)
    {
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += line.toLatin1() + "\r\n";
        serverSends(bytes);
    }

    // Waits until the session has read and handled everything the server sent so far, except
    // lines still waiting for a lookup: a keep-alive behind them is answered when it is cut,
    // after every line before it was taken in.
    void sync()
    {
        const QByteArray token = "sync-" + QByteArray::number(++syncs_);
        serverSends("PING :" + token + "\r\n");
        ASSERT_TRUE(settles([&] { return peek().contains("PONG :" + token); })) << received.constData();
        // The keep-alive is answered as soon as it is cut; the lines before it are handed on in
        // the slices that follow.
        ASSERT_TRUE(settles([&] { return !session->hasLinesToHandleNow(); }));
    }

    // The lines the session sent since the last call (without CR LF and without the sync
    // answers).
    QStringList sentLines()
    {
        QStringList lines;
        for (const QString& line : peek())
            if (!line.startsWith(QLatin1String("PONG :sync-")))
                lines << line;
        const qsizetype lastEnd = received.lastIndexOf("\r\n");
        if (lastEnd >= consumed_)
            consumed_ = lastEnd + 2;
        return lines;
    }

    void writeIni(const QByteArray& text)
    {
        ASSERT_TRUE(writeIniFile(home.filePath(QStringLiteral("skelmar.ini")), text));
    }

    QTemporaryDir home;
    ScriptedNames names;
    ScriptedPings pings;
    std::unique_ptr<LobbySession> session;
    std::unique_ptr<SessionEvents> events;
    QTcpServer server;
    QPointer<QTcpSocket> peer;
    QByteArray received;

private:
    // Every complete line received since the last sentLines(), reading what has arrived.
    QStringList peek()
    {
        if (peer)
            received += peer->readAll();
        QStringList lines;
        qsizetype at = consumed_;
        qsizetype end;
        while ((end = received.indexOf("\r\n", at)) >= 0) {
            lines << QString::fromLatin1(received.mid(at, end - at));
            at = end + 2;
        }
        return lines;
    }

    int syncs_ = 0;
    qsizetype consumed_ = 0;
};

#pragma once
#include "ShellFixture.h"
#include "ViewRows.h"

#include "ping/PingService.h"
#include "lobby/LobbySession.h"

#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <vector>

// Readable failure messages for texts (gtest would print their bytes).
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Pings that answer when the test says so (or at once with a fixed time): the test decides how
// long a ping takes and in which order answers come back.
class FakePings : public PingService {
public:
    struct Request {
        QString address;
        QPointer<QObject> context;
        Done done;
        bool answered = false;
    };

    void ping(const QString& address, QObject* context, Done done) override
    {
        requests.push_back(Request{address, context, std::move(done)});
        if (autoAnswer)
            answerLater(requests.size() - 1, *autoAnswer);
    }

    // Answers request `index` through the event loop, as the real service does.
    void answerLater(size_t index, std::optional<int> pingMs)
    {
        Request& r = requests.at(index);
        r.answered = true;
        if (r.context)
            QMetaObject::invokeMethod(r.context, [done = r.done, pingMs] { done(pingMs); }, Qt::QueuedConnection);
    }

    QStringList addresses() const
    {
        QStringList list;
        for (const Request& r : requests)
            list << r.address;
        return list;
    }

    std::vector<Request> requests;
    // When set, every ping is answered with this round trip at once.
    std::optional<int> autoAnswer;
};

// What the lobby login of these tests looks like: nick "me" in #lobby (key abc) on a server at
// 127.0.0.1:port.
inline LobbyLogin testLogin(quint16 port)
{
    LobbyLogin login;
    login.host = QStringLiteral("127.0.0.1");
    login.port = port;
    login.channel = QStringLiteral("#lobby");
    login.channelKey = QStringLiteral("abc");
    login.nick = QStringLiteral("me");
    login.countryCode = QStringLiteral("-");
    login.releaseCode = QStringLiteral("2");
    return login;
}

// A started window whose lobby session is connected to a peer inside the test on 127.0.0.1, so
// what the window sends can be read and what the "server" sends arrives through the session.
// Chat lines come without time stamps, so tests can compare them.
class ConnectedWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        startConnected();
    }

    // Starts the window and connects it; a fixture that prepares the home first calls
    // ShellTest::SetUp() and then this.
    void startConnected()
    {
        ping = &pings;
        start();
        noTimeStamps();
        w().txtNick->setText(QStringLiteral("me"));
        connectPeer();
    }

    void TearDown() override
    {
        delete peer.data();
        ShellTest::TearDown();
    }

    frmSkelmar& w() { return *window; }

    void connectPeer()
    {
        if (!server.isListening()) {
            ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        }
        w().core().session().open(testLogin(server.serverPort()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return server.hasPendingConnections(); }, 5000));
        peer = server.nextPendingConnection();
        ASSERT_TRUE(QTest::qWaitFor([this] { return w().core().session().isConnected(); }, 5000));
        // What the session says on connecting (login lines, chat lines) is not what tests look at.
        sentLines();
        markChat();
    }

    // Raw bytes from the "server", through the session; waits until the window has handled them
    // (all but lines that wait for a lookup the test holds back).
    void serverSends(const QByteArray& bytes)
    {
        ASSERT_TRUE(peer);
        peer->write(bytes);
        roundTrip();
    }

    // A barrier through the session: the "server" sends a PING, which the session answers as
    // soon as it has taken in every line before it, whatever waits. Once the PONG is back,
    // everything the window sent before it has arrived too, and the lines taken in are handed
    // on unless they wait for a lookup. The PONG itself is no line a test looks at.
    void roundTrip()
    {
        ASSERT_TRUE(peer);
        const QByteArray token = "window-test-barrier-" + QByteArray::number(++barriers);
        peer->write("PING :" + token + "\r\n");
        peer->flush();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                received += peer->readAll();
                return received.contains(token + "\r\n");
            },
            5000))
            << "no PONG " << token.constData();
        const qsizetype at = received.indexOf(token + "\r\n");
        const qsizetype lineStart = received.lastIndexOf("\r\n", at) < 0 ? 0 : received.lastIndexOf("\r\n", at) + 2;
        received.remove(lineStart, at + token.size() + 2 - lineStart);
        // The session hands lines on in slices of the event loop.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !w().core().session().hasLinesToHandleNow(); }, 5000));
    }

    // Every line the window has sent since the last call (CR LF stripped).
    QStringList sentLines()
    {
        QStringList lines;
        if (!peer)
            return lines;
        if (w().core().session().isConnected())
            roundTrip();
        received += peer->readAll();
        qsizetype end;
        while ((end = received.indexOf("\r\n")) >= 0) {
            lines << QString::fromLatin1(received.left(end));
            received.remove(0, end + 2);
        }
        return lines;
    }

    void markChat() { chatMark = w().chatText().size(); }
    // The chat lines shown since the last mark.
    QStringList newChat() const
    {
        QString text = window->chatText().mid(chatMark);
        if (text.endsWith(QStringLiteral("\r\n")))
            text.chop(2);
        return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
    }

    FakePings pings;
    QTcpServer server;
    QPointer<QTcpSocket> peer;
    QByteArray received;
    qsizetype chatMark = 0;
    int barriers = 0;
};

#pragma once
#include "ShellFixture.h"
#include "ViewRows.h"

#include "games/PingService.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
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

// Pings that answer when the test says so (or at once with a fixed text): the test decides how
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
    void answerLater(size_t index, const QString& pingText)
    {
        Request& r = requests.at(index);
        r.answered = true;
        if (r.context)
            QMetaObject::invokeMethod(r.context, [done = r.done, pingText] { done(pingText); }, Qt::QueuedConnection);
    }

    QStringList addresses() const
    {
        QStringList list;
        for (const Request& r : requests)
            list << r.address;
        return list;
    }

    std::vector<Request> requests;
    std::optional<QString> autoAnswer;
};

// A started window as the lobby login leaves it: nick "me" in #lobby (key abc), chat lines
// without time stamps so tests can compare them.
inline void readyForLobby(frmSkelmar& w, Settings& settings)
{
    settings.setCheck(Settings::Check::TimeStamps, 0);
    w.txtNick->setText(QStringLiteral("me"));
    w.ownNick = QStringLiteral("me");
    w.channelName = QStringLiteral("#lobby");
    w.channelKey = QStringLiteral("abc");
}

// A main window whose lobby socket is connected to a peer inside the test on 127.0.0.1, so
// what the window sends can be read and what the "server" sends arrives through the reader.
class DispatchTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ping = &pings;
        readyForLobby(start(), *settings);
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
        window->sockIRC->connectToHost(QHostAddress::LocalHost, server.serverPort());
        ASSERT_TRUE(QTest::qWaitFor([this] { return server.hasPendingConnections(); }, 5000));
        peer = server.nextPendingConnection();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->sockIRC->state() == QAbstractSocket::ConnectedState; }, 5000));
        // What the window says on connecting (login lines, chat lines) is not what tests look at.
        QTest::qWait(20);
        sentLines();
        markChat();
    }

    // One line as the reader hands it over.
    void feed(const QString& line)
    {
        w().lineBuffer = line;
        w().processCommand();
        w().lineBuffer.clear();
    }

    // Raw bytes from the "server", through the socket and the reader; waits until the window
    // has read them all.
    void serverSends(const QByteArray& bytes)
    {
        ASSERT_TRUE(peer);
        peer->write(bytes);
        peer->flush();
        ASSERT_TRUE(QTest::qWaitFor([this] { return peer->bytesToWrite() == 0; }, 5000));
        QTest::qWait(50);
    }

    // Every line the window has sent since the last call (CR LF stripped).
    QStringList sentLines()
    {
        QStringList lines;
        if (!peer)
            return lines;
        QTest::qWait(20);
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

    QStringList shownUsers() const
    {
        return shownRows(window->lstUsers);
    }

    void writeIni(const QByteArray& text)
    {
        QFile ini(home.filePath(QStringLiteral("skelmar.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    }

    FakePings pings;
    QTcpServer server;
    QPointer<QTcpSocket> peer;
    QByteArray received;
    qsizetype chatMark = 0;
};

// The ping the game list shows is the network's round trip, also while the window is busy with
// a chat flood: a scripted server floods the channel and, in the middle of it, two hosts
// announce games, one in a network namespace made here whose responder answers after 35 ms,
// one on this machine. Real window, session, name lookup and ping engine; nothing leaves the
// machine.
#include "ConnectedWindowFixture.h"
#include "support/NetNamespace.h"

#include <QAbstractItemModel>
#include <QListView>

namespace {
constexpr int kResponderDelayMs = 35;
constexpr int kChatLinesAround = 20000; // before and after the announcements

QByteArray chatFlood(int from, int count)
{
    QByteArray bytes;
    for (int i = from; i < from + count; ++i)
        bytes += ":p" + QByteArray::number(i % 40) + "!u@127.0.0.1 PRIVMSG #lobby :flood line " + QByteArray::number(i) +
                 " keeps the window busy\r\n";
    return bytes;
}

class GamePingUnderChatFlood : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (!createForTest(ns))
            return;
        ASSERT_TRUE(responder.start(kResponderDelayMs)) << responder.why().toStdString();
    }

    NetNamespace ns;
    IcmpEchoResponder responder{ns}; // declared after the namespace: it stops first
};
} // namespace

TEST_F(GamePingUnderChatFlood, ListShowsTheNetworksRoundTripWhileTheChatFloods)
{
    frmSkelmar& w = start();
    noTimeStamps();
    w.txtNick->setText(QStringLiteral("me"));
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    w.core().session().open(testLogin(server.serverPort()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.core().session().isConnected(); }, 5000));

    // Whether the chat flood was still coming in when each game was listed.
    const QString lastFloodLine = QStringLiteral("flood line %1 ").arg(2 * kChatLinesAround - 1);
    QStringList listedWhileFlooding;
    QObject::connect(w.lstGames->model(), &QAbstractItemModel::rowsInserted, &w, [&] {
        if (!w.chatText().contains(lastFloodLine))
            listedWhileFlooding << shownRows(w.lstGames);
    });

    const QByteArray far = ":far!u@" + ns.peerAddress().toLatin1() + " NOTICE #lobby :24C\r\n";
    const QByteArray near = ":near!u@127.0.0.1 NOTICE #lobby :24C\r\n";
    peer->write(chatFlood(0, kChatLinesAround) + far + near + chatFlood(kChatLinesAround, kChatLinesAround));

    ASSERT_TRUE(QTest::qWaitFor([&] { return shownCount(w.lstGames) == 2; }, 120000)) << shownRows(w.lstGames).join(' ').toStdString();
    const QStringList games = shownRows(w.lstGames);
    const QStringList pings = shownRows(w.lstPing);
    ASSERT_EQ(games.size(), pings.size());
    const QString farPing = pings.at(games.indexOf(QStringLiteral("far")));
    const QString nearPing = pings.at(games.indexOf(QStringLiteral("near")));
    EXPECT_GE(farPing.toInt(), kResponderDelayMs - 2) << farPing.toStdString();
    EXPECT_LE(farPing.toInt(), kResponderDelayMs + 25) << farPing.toStdString();
    // The kernel answers this machine in well under a millisecond: 0 ms, which shows as "-",
    // or 1 on a loaded machine.
    EXPECT_TRUE(nearPing == QStringLiteral("-") || nearPing == QStringLiteral("1")) << nearPing.toStdString();

    // The premise: the flood was still being read when the games were listed.
    EXPECT_FALSE(listedWhileFlooding.isEmpty()) << "the chat flood was over before the games were listed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.chatText().contains(lastFloodLine); }, 120000));
    delete peer;
}

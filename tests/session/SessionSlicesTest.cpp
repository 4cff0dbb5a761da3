// A flood from the server is handed on in slices with the event loop running between them, the
// keep-alive is answered as soon as it is read, and a queue past its ceiling stops the reading
// until its lines have gone out, with nothing lost and the order kept.
#include "SessionFixture.h"

namespace {
QByteArray floodLine(int i) { return ":bob!u@h PRIVMSG #lobby :line " + QByteArray::number(i) + "\r\n"; }
QString floodChat(int i) { return QStringLiteral("<bob> line %1").arg(i); }
const QByteArray kChatModal = ":bob!u@h PRIVMSG #lobby :modal\r\n";
} // namespace

TEST_F(SessionTest, AFloodIsHandedOnInSlicesInOrderAndThePingAtItsEndIsAnsweredFirst)
{
    connectSession();
    names.autoAnswer.reset(); // the join at the front holds every line behind it
    session->setLookupDeadlineMs(60000);
    constexpr int flood = 50000;
    QByteArray bytes = ":carl!u@carlhost JOIN :#lobby\r\n";
    for (int i = 0; i < flood; ++i)
        bytes += floodLine(i);
    bytes += "PING :flood-end\r\n";
    serverSends(bytes);
    ASSERT_TRUE(settles([&] { return session->heldLineCount() >= LobbySession::QueueCeiling; }, 10000));
    ASSERT_EQ(names.requests.size(), 1u);

    // When the last line of the flood comes out, the keep-alive behind it has gone out already.
    auto* sessionSocket = session->findChild<QTcpSocket*>(QStringLiteral("sockIRC"));
    ASSERT_TRUE(sessionSocket);
    std::optional<bool> pongBeforeLast;
    QObject::connect(&events->texts, &LobbyTexts::chatLine, session.get(), [&](const QString& text) {
        if (text != floodChat(flood - 1))
            return;
        sessionSocket->flush();
        QByteArray seen = received + peer->peek(peer->bytesAvailable());
        while (!seen.contains("PONG :flood-end") && peer->waitForReadyRead(2000))
            seen = received + peer->peek(peer->bytesAvailable());
        pongBeforeLast = seen.contains("PONG :flood-end");
    });

    // The window's own timers keep running while the held lines pour out.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();
    names.answer(0, QStringLiteral("127.0.0.5"));
    ASSERT_TRUE(settles([&] { return pongBeforeLast.has_value(); }, 60000)) << events->fresh();
    ticker.stop();
    EXPECT_TRUE(*pongBeforeLast);
    EXPECT_GT(ticks, 10) << "the event loop was held while the flood was handed on";

    QStringList expected = {"* carl has joined ( 12 )"};
    for (int i = 0; i < flood; ++i)
        expected << floodChat(i);
    EXPECT_EQ(events->chat(), expected);
    EXPECT_EQ(session->heldLineCount(), 0);
    EXPECT_EQ(session->heldByteCount(), 0);
}

TEST_F(SessionTest, ADisconnectInsideASliceDropsEveryLineAfterIt)
{
    connectSession();
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += floodLine(i);
    bytes += ":irc.test.local 433 * me :Nickname already in use\r\n";
    for (int i = 3000; i < 6000; ++i)
        bytes += floodLine(i);
    QSignalSpy disconnected(session.get(), &LobbySession::disconnected);
    serverSends(bytes);
    ASSERT_TRUE(disconnected.wait(20000));
    const QStringList chat = events->chat();
    ASSERT_EQ(chat.size(), 3002);
    EXPECT_EQ(chat.at(2999), floodChat(2999));
    EXPECT_EQ(chat.at(3000), QStringLiteral("<!> Your name is either in use or contains illegal characters."));
    EXPECT_EQ(chat.at(3001), QStringLiteral("* Disconnected *"));
    // Whatever was still on its way belongs to the closed connection.
    ASSERT_TRUE(settles([&] { return !session->hasLinesToHandleNow(); }));
    EXPECT_EQ(events->chat().size(), 3002);
    EXPECT_EQ(session->heldLineCount(), 0);
}

TEST_F(SessionTest, AFullQueueStopsTheReadingUntilItsLookupsAnswer)
{
    connectSession();
    names.autoAnswer.reset();
    session->setLookupDeadlineMs(120000); // only the test's answers let the joins go on
    constexpr int flood = 30000;
    QByteArray bytes;
    for (int i = 0; i < flood; ++i)
        bytes += ":p" + QByteArray::number(i) + "!u@h" + QByteArray::number(i) + ".test JOIN :#lobby\r\n";
    serverSends(bytes);

    // Reading stops with the queue at its ceiling; the rest waits outside the session.
    ASSERT_TRUE(settles([&] { return names.requests.size() >= size_t(LobbySession::QueueCeiling); }, 10000));
    ASSERT_TRUE(settles([&] { return !session->hasLinesToHandleNow(); }));
    EXPECT_EQ(names.requests.size(), size_t(LobbySession::QueueCeiling));
    EXPECT_GT(session->heldByteCount(), 0);
    EXPECT_LE(session->heldByteCount(), 64 * 1024 + 512) << "the socket buffers more than its share";
    EXPECT_EQ(events->fresh(), 0);

    // The test answers what is asked, in reverse order each round; nothing is ever asked about
    // more than a ceiling's worth of lines at once.
    size_t answered = 0;
    size_t mostOpen = 0;
    ASSERT_TRUE(settles(
        [&] {
            mostOpen = std::max(mostOpen, names.requests.size() - answered);
            for (size_t i = names.requests.size(); i > answered; --i)
                names.answer(i - 1, QStringLiteral("127.0.0.%1").arg(i % 200 + 1));
            answered = names.requests.size();
            return events->chat().size() >= flood;
        },
        60000))
        << events->chat().size();
    EXPECT_LE(mostOpen, size_t(LobbySession::QueueCeiling));
    const QStringList chat = events->chat();
    ASSERT_EQ(chat.size(), flood);
    for (int i = 0; i < flood; ++i)
        ASSERT_EQ(chat.at(i), QStringLiteral("* p%1 has joined ( 12 )").arg(i)) << "at " << i;
    EXPECT_EQ(names.requests.size(), size_t(flood));
    sync();
    EXPECT_EQ(session->heldLineCount(), 0);
}

TEST_F(SessionTest, ALoginTheServerNeverFinishesEndsAtItsDeadline)
{
    session->setLoginDeadlineMs(300);
    connectSession();
    QSignalSpy disconnected(session.get(), &LobbySession::disconnected);
    serverSays({":irc.test.local 001 me :Welcome to the lobby"});
    ASSERT_TRUE(disconnected.wait(5000));
    EXPECT_EQ(events->take(),
              QStringList({"chat[Error] The Skelmar server did not finish logging you in within 1 second. Press Connect "
                           "to try again; if it keeps happening, the server may be overloaded.",
                           "chat[Info] * Disconnected *", "disconnected"}));
    ASSERT_TRUE(settles([&] { return sentLines().contains(QStringLiteral("QUIT :Skelmar")); }));

    // A greeting that ends in time stops the deadline.
    session->setLoginDeadlineMs(5000);
    connectSession();
    serverSays({":irc.test.local 001 me :Welcome", ":irc.test.local 422 me :MOTD File is missing"});
    sync();
    EXPECT_FALSE(timer("timLogin")->isActive());
    EXPECT_EQ(events->take(), QStringList({"greeting ended"}));
    EXPECT_TRUE(session->isConnected());
}

TEST_F(SessionTest, AReceiverWaitingInANestedLoopHoldsTheLinesBehindButNotTheKeepAlive)
{
    connectSession();
    bool pongWhileModal = false;
    QObject::connect(&events->texts, &LobbyTexts::chatLine, session.get(), [&](const QString& text) {
        if (text != QLatin1String("<bob> modal"))
            return;
        // As a message box would: the event loop runs again inside the receiver.
        serverSends(floodLine(1) + "PING :inside\r\n" + floodLine(2));
        pongWhileModal = settles([&] { return sentLines().contains(QStringLiteral("PONG :inside")); });
        EXPECT_EQ(events->chat(), QStringList({"<bob> line 0", "<bob> modal"}));
    });
    serverSends(floodLine(0) + kChatModal);
    ASSERT_TRUE(settles([&] { return events->chat().size() >= 4; }));
    EXPECT_TRUE(pongWhileModal);
    EXPECT_EQ(events->chat(), QStringList({"<bob> line 0", "<bob> modal", "<bob> line 1", "<bob> line 2"}));
}

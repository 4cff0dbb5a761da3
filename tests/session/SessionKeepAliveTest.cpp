// The server's keep-alive is answered at once, whatever waits ahead of it: a burst of joins from
// hosts whose names resolve slowly (or never) must not get the user dropped.
#include "SessionFixture.h"

#include "lobby/HostFactsFetcher.h"


TEST_F(SessionTest, APingIsAnsweredAtOnceWhileFiftyLookupsHangAndTheirLinesFollowInOrder)
{
    connectSession();
    names.autoAnswer.reset(); // this resolver never answers
    session->setLookupDeadlineMs(2000);
    QStringList burst;
    QStringList expected;
    for (int i = 0; i < 50; ++i) {
        const QString nick = QStringLiteral("p%1").arg(i);
        burst << QStringLiteral(":%1!u@host%2.slow.test JOIN :#lobby").arg(nick).arg(i);
        expected << QStringLiteral("* %1 has joined ( - )").arg(nick);
        if (i % 10 == 9) {
            burst << QStringLiteral(":p%1!u@host%1.slow.test PRIVMSG #lobby :after %1").arg(i);
            expected << QStringLiteral("<p%1> after %1").arg(i);
        }
    }
    burst << QStringLiteral("PING :irc.test.local");
    serverSays(burst);

    ASSERT_TRUE(settles([&] { return sentLines().contains(QStringLiteral("PONG :irc.test.local")); }, 1000))
        << "no answer to the keep-alive within a second";
    EXPECT_EQ(names.requests.size(), 50u);
    EXPECT_EQ(events->fresh(), 0) << "the joins are still held by their lookups";

    // After the deadline the held lines go on without an address and without a ping.
    ASSERT_TRUE(settles([&] { return events->chat().size() >= expected.size(); }, 10000));
    EXPECT_EQ(events->chat(), expected);
    EXPECT_TRUE(pings.requests.empty());
    QStringList joins;
    for (const QString& event : events->take())
        if (event.startsWith(QLatin1String("joined ")))
            joins << event;
    ASSERT_EQ(joins.size(), 50);
    EXPECT_EQ(joins.first(), QStringLiteral("joined p0  -"));

    // Answers that come after the deadline change nothing.
    for (size_t i = 0; i < names.requests.size(); ++i)
        names.answer(i, QStringLiteral("127.0.0.1"));
    sync();
    EXPECT_EQ(events->take(), QStringList());
}

TEST_F(SessionTest, ALookupThatAnswersInTimeKeepsItsAddressWhenThePingIsLate)
{
    connectSession();
    session->setLookupDeadlineMs(300);
    pings.answersByItself = false; // the ping never comes back
    serverSays({":bob!~b@127.0.0.9 JOIN :#lobby"});
    ASSERT_TRUE(settles([&] { return events->fresh() >= 2; }));
    EXPECT_EQ(events->take(), QStringList({"chat[Event] * bob has joined ( - )", "joined bob 127.0.0.9 -"}));
}

TEST_F(SessionTest, AFloodOfJoinsFromSilentHostsAsksOnlyABoundedNumberOfQuestions)
{
    connectSession();
    names.autoAnswer.reset();
    session->setLookupDeadlineMs(1000);
    const int flood = int(HostFactsFetcher::MaxOpenQuestions) + 100;
    QByteArray bytes;
    for (int i = 0; i < flood; ++i)
        bytes += ":p" + QByteArray::number(i) + "!u@host" + QByteArray::number(i) + ".slow.test JOIN :#lobby\r\n";
    serverSends(bytes);
    // The reading stops with the queue full: no more questions are open at once than it holds.
    ASSERT_TRUE(settles([&] { return names.requests.size() >= size_t(LobbySession::QueueCeiling); }));
    ASSERT_TRUE(settles([&] { return !session->hasLinesToHandleNow(); }));
    EXPECT_EQ(names.requests.size(), size_t(LobbySession::QueueCeiling));
    EXPECT_LE(size_t(LobbySession::QueueCeiling), HostFactsFetcher::MaxOpenQuestions);
    // Every line still comes out, in order, once the deadline has passed.
    ASSERT_TRUE(settles([&] { return events->fresh() >= 2 * flood; }, 20000));
    const QStringList chat = events->chat();
    EXPECT_EQ(chat.first(), QStringLiteral("* p0 has joined ( - )"));
    EXPECT_EQ(chat.last(), QStringLiteral("* p%1 has joined ( - )").arg(flood - 1));
}

/*
 * Tests how JOIN lines are dispatched. The user's own join shows the address the server saw and
 * sends no ping, while another user's join waits for the fake ping's answer before it is shown. A
 * pending ping holds back every later line in arrival order but never blocks the event loop, and
 * lines still waiting when the connection ends are dropped. Answers come through queued calls, so
 * results are awaited with settles, which polls for up to five seconds.
 */
#include "DispatchFixture.h"
#include "ViewRows.h"

namespace {
bool settles(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }
} // namespace

TEST_F(DispatchTest, OwnJoinShowsTheDetectedAddressWithoutAPing)
{
    feed(":me!~me@127.0.0.7 JOIN :#lobby");
    // Two lines are expected, the address notice and the join, so the wait ends only when both are
    // shown.
    ASSERT_TRUE(settles([this] { return newChat().size() == 2; }));
    EXPECT_EQ(newChat(), QStringList({"The server detected your IP address as 127.0.0.7", "* me has joined ( - )"}));
    EXPECT_TRUE(pings.requests.empty());
    EXPECT_EQ(w().joinAddress, QStringLiteral("127.0.0.7"));
    EXPECT_EQ(w().pingText, QStringLiteral("-"));
    EXPECT_EQ(shownUsers(), QStringList({"me"}));
    EXPECT_EQ(w().lblCount->text(), QStringLiteral("1 players"));
}

TEST_F(DispatchTest, AnotherUsersJoinShowsTheirPing)
{
    // With autoAnswer set, each ping is answered on the next event loop turn, so the join is shown
    // only after that.
    pings.autoAnswer = QStringLiteral("35");
    feed(":bob!~bob@127.0.0.9 JOIN :#lobby");
    ASSERT_TRUE(settles([this] { return !newChat().isEmpty(); }));
    EXPECT_EQ(pings.addresses(), QStringList({"127.0.0.9"}));
    EXPECT_EQ(newChat(), QStringList({"* bob has joined ( 35 )"}));
    EXPECT_EQ(w().pingText, QStringLiteral("35"));
    EXPECT_EQ(w().joinAddress, QStringLiteral("127.0.0.9"));
    EXPECT_EQ(shownUsers(), QStringList({"bob"}));

    // Without a host to resolve, the address is empty and the ping gives its "-".
    pings.autoAnswer = QStringLiteral("-");
    feed(":carl JOIN :#lobby");
    ASSERT_TRUE(settles([this] { return newChat().size() == 2; }));
    // A prefix without "!" and "@" still starts a ping, but for an empty address.
    EXPECT_EQ(pings.addresses().last(), QString());
    EXPECT_EQ(newChat().last(), QStringLiteral("* carl has joined ( - )"));
    EXPECT_EQ(w().joinAddress, QString());
}

TEST_F(DispatchTest, ASlowPingHoldsBackTheLinesBehindItButNotTheWindow)
{
    feed(":bob!~bob@127.0.0.9 JOIN :#lobby");
    feed(":bob!~bob@127.0.0.9 PRIVMSG #lobby :hi, I am bob");
    feed(":carl!~carl@127.0.0.10 JOIN :#lobby");
    // The keepalive is queued behind the joins too; its PONG is expected only after the first ping
    // is answered.
    feed("PING :keepalive");
    // Both pings are under way at once, in arrival order.
    ASSERT_TRUE(settles([this] { return pings.requests.size() == 2; }));
    EXPECT_EQ(pings.addresses(), QStringList({"127.0.0.9", "127.0.0.10"}));

    // The window goes on working while bob's ping is out: an event loop turn runs fine.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    EXPECT_TRUE(settles([&] { return turned; }));

    // Carl's answer comes first, but nothing passes bob's line.
    pings.answerLater(1, QStringLiteral("20"));
    QTest::qWait(50);
    EXPECT_EQ(newChat(), QStringList());
    EXPECT_EQ(sentLines(), QStringList());

    pings.answerLater(0, QStringLiteral("480"));
    // Once the first answer arrives, all three held lines are handled in the order they came in.
    ASSERT_TRUE(settles([this] { return newChat().size() == 3; }));
    EXPECT_EQ(newChat(), QStringList({"* bob has joined ( 480 )", "<bob> hi, I am bob", "* carl has joined ( 20 )"}));
    EXPECT_EQ(sentLines(), QStringList({"PONG :keepalive"}));
    EXPECT_EQ(shownUsers(), QStringList({"bob", "carl"}));
    EXPECT_EQ(w().pingText, QStringLiteral("20")); // the last line handled set it last
}

TEST_F(DispatchTest, LinesWaitingWhenTheConnectionEndsAreDropped)
{
    feed(":bob!~bob@127.0.0.9 JOIN :#lobby");
    feed(":bob!~bob@127.0.0.9 PRIVMSG #lobby :too late");
    ASSERT_TRUE(settles([this] { return pings.requests.size() == 1; }));
    // Disconnects while the ping for the join is still out, so its answer arrives after the
    // connection has ended.
    w().cmdDisconnect_Click();
    markChat();
    pings.answerLater(0, QStringLiteral("30"));
    QTest::qWait(50);
    EXPECT_EQ(newChat(), QStringList());
    EXPECT_EQ(shownCount(w().lstUsers), 0);

    // The next connection starts clean.
    connectPeer();
    pings.autoAnswer = QStringLiteral("31");
    feed(":dave!~d@127.0.0.11 JOIN :#lobby");
    ASSERT_TRUE(settles([this] { return !newChat().isEmpty(); }));
    EXPECT_EQ(newChat(), QStringList({"* dave has joined ( 31 )"}));
}

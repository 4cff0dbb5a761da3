// The waits between reconnect attempts and the turn of a lobby host's addresses.
#include "lobby/LobbyAddressTurn.h"
#include "lobby/LobbyKeeper.h"
#include "lobby/ReconnectBackoff.h"

#include <gtest/gtest.h>

TEST(ReconnectBackoff, DoublesFromTheFirstWaitToTheCeilingWithinTheSpread)
{
    struct Case {
        const char* name;
        double random;        // what the random source gives every time
        std::vector<int> waits;
    };
    const Case cases[] = {
        {"middle: the bases themselves", 0.5, {2000, 4000, 8000, 16000, 32000, 60000, 60000}},
        {"lowest: 20 % below", 0.0, {1600, 3200, 6400, 12800, 25600, 48000, 48000}},
        {"highest: 20 % above", 1.0, {2400, 4800, 9600, 19200, 38400, 72000, 72000}},
        {"a source out of range is held to it", 7.0, {2400, 4800}},
    };
    for (const Case& c : cases) {
        ReconnectBackoff backoff([&] { return c.random; });
        std::vector<int> got;
        for (size_t i = 0; i < c.waits.size(); ++i)
            got.push_back(backoff.nextWaitMs());
        EXPECT_EQ(got, c.waits) << c.name;
    }
}

TEST(ReconnectBackoff, StartsAgainFromTheFirstWaitAfterAReset)
{
    ReconnectBackoff backoff([] { return 0.5; });
    backoff.setTimes({100, 250, 0.0});
    EXPECT_EQ(backoff.nextWaitMs(), 100);
    EXPECT_EQ(backoff.nextWaitMs(), 200);
    EXPECT_EQ(backoff.nextWaitMs(), 250);
    backoff.reset();
    EXPECT_EQ(backoff.nextWaitMs(), 100);
}

TEST(LobbyAddressTurn, TakesTheAddressAfterTheOneUsedLast)
{
    LobbyAddressTurn turn;
    const QStringList two{"127.0.0.2", "127.0.0.3"};
    EXPECT_EQ(turn.next(two), "127.0.0.2");
    EXPECT_EQ(turn.next(two), "127.0.0.3");
    EXPECT_EQ(turn.next(two), "127.0.0.2");
    // The name now has other addresses: the last one is gone, so the turn starts over.
    EXPECT_EQ(turn.next({"127.0.0.4", "127.0.0.5"}), "127.0.0.4");
    // The list came back in another order: still the one after the last used.
    EXPECT_EQ(turn.next({"127.0.0.5", "127.0.0.4"}), "127.0.0.5");
    EXPECT_EQ(turn.next({}), "");
    EXPECT_EQ(turn.next({"127.0.0.9"}), "127.0.0.9");
    EXPECT_EQ(turn.next({"127.0.0.9"}), "127.0.0.9");
}

TEST(LobbyKeeper, TriesAgainOnlyAfterLossesTheServerDoesNotMean)
{
    const std::pair<LobbyEndKind, bool> cases[] = {
        {LobbyEndKind::ServerClosed, true},    {LobbyEndKind::SocketError, true},   {LobbyEndKind::DeadLink, true},
        {LobbyEndKind::LoginDeadline, true},   {LobbyEndKind::ConnectTimeout, true}, {LobbyEndKind::NickInUse, true},
        {LobbyEndKind::UserDisconnect, false}, {LobbyEndKind::Kicked, false},        {LobbyEndKind::Refused, false},
        {LobbyEndKind::NickInvalid, false},
    };
    for (const auto& [kind, retried] : cases)
        EXPECT_EQ(LobbyKeeper::isWorthRetrying(kind), retried) << lobbyEndPhrase({kind, QString()}).toStdString();
}

// The game list following a session: which events list, remove and age games.
#include "discovery/NameLookup.h"
#include "games/GameListModel.h"
#include "games/GameNotices.h"
#include "ping/PingService.h"
#include "lobby/GameListFeed.h"
#include "lobby/LobbySession.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {
// NoLookup and NoPing never call their Done callback, so no lookup or ping result changes a row
// during the test.
class NoLookup : public NameLookup {
public:
    void lookup(const QString&, QObject*, Done) override {}
};
class NoPing : public PingService {
public:
    void ping(const QString&, QObject*, Done) override {}
};

// Collects the Name column in row order.
QStringList names(const GameListModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, GameListModel::NameColumn).data().toString();
    return out;
}
} // namespace

TEST(GameListFeed, TheListFollowsAnnouncementsClosesAndLeavingHosts)
{
    NoLookup lookup;
    NoPing ping;
    LobbySession session(lookup, ping, Configuration::builtInDefaults());
    GameListModel games;
    GameListFeed feed(games, session);
    QStringList listed;
    QString lastAddress;
    QObject::connect(&feed, &GameListFeed::gameListed, [&](const QString& nick, const Announcement&, const HostFacts& facts) {
        listed << nick;
        lastAddress = facts.address;
    });

    const Announcement game{QStringLiteral("10.5"), false, 12};
    for (const char* host : {"part", "quit", "kick", "close", "nick"})
        emit session.announcement(QString::fromLatin1(host), game, HostFacts{"10.0.0.1", true, 40});
    // A nick containing a blank is neither listed nor passed on through gameListed.
    emit session.announcement("two words", game, HostFacts{"10.0.0.2", true, 40});
    // The newest announcement comes first: "nick", announced last, is row 0.
    EXPECT_EQ(names(games), QStringList({"nick", "close", "kick", "quit", "part"}));
    EXPECT_EQ(listed, QStringList({"part", "quit", "kick", "close", "nick"})) << "a nick that can hold no game is not passed on";
    EXPECT_EQ(lastAddress, QStringLiteral("10.0.0.1"));
    // Row 0's ping column shows the 40 from HostFacts.
    EXPECT_EQ(games.index(0, GameListModel::PingColumn).data().toString(), QStringLiteral("40"));

    // A close, a quit and a kick remove their games. A part and a rename leave theirs in the list.
    emit session.gameClosed("close");
    emit session.userLeft("quit", UserLeaving::Quit);
    emit session.userLeft("kick", UserLeaving::Kick);
    emit session.userLeft("part", UserLeaving::Part);
    emit session.userRenamed("nick", "newnick");
    EXPECT_EQ(names(games), QStringList({"nick", "part"})) << "a part or a new nick keeps the game";

    // The aging timer starts only after greetingEnded. A disconnect stops it again and empties the
    // list.
    EXPECT_FALSE(games.agingTimer()->isActive());
    emit session.greetingEnded();
    EXPECT_TRUE(games.agingTimer()->isActive());
    emit session.disconnected(LobbyEnd{});
    EXPECT_FALSE(games.agingTimer()->isActive());
    EXPECT_EQ(games.rowCount(), 0);
}

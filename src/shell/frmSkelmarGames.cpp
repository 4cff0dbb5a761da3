// The game list in the window: five list views, each showing one column of the game list
// model, row for row; the list follows the session through its feed.
#include "frmSkelmar.h"

#include "ListsScrollTogether.h"
#include "games/GameListModel.h"
#include "games/GameNotices.h"
#include "lobby/GameListFeed.h"

#include <QListView>
#include <QTimer>

void frmSkelmar::wireGameList()
{
    games_ = new GameListModel(this);
    games_->setObjectName(QStringLiteral("gameList"));
    gameFeed_ = new GameListFeed(*games_, *session_, this);
    timerClearOldGames = games_->agingTimer();
    const std::pair<QListView*, int> columns[] = {
        {lstGames, GameListModel::NameColumn},    {lstVersion, GameListModel::VersionColumn},
        {lstCountry, GameListModel::CountryColumn}, {lstTime, GameListModel::TimeColumn},
        {lstPing, GameListModel::PingColumn},
    };
    for (const auto& [view, column] : columns) {
        view->setModel(games_);
        view->setModelColumn(column);
        // Row i of every column is the same game: all rows of all five are one height.
        view->setUniformItemSizes(true);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // The visible columns scroll as one, with the one scroll bar at the right of the last
    // (the time column is never shown).
    new ListsScrollTogether({lstGames, lstVersion, lstPing, lstCountry}, this);
    lstTime->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(gameFeed_, &GameListFeed::gameListed, this, &frmSkelmar::gameListed);
}

void frmSkelmar::timerClearOldGames_Timer() { games_->agingTick(); }

// A game went on the list: its host is the address GTA2 would be pointed at, and a watched
// country or a close host alerts while the window is minimized.
void frmSkelmar::gameListed(const QString& nick, const Announcement& game, const HostFacts& facts)
{
    joinAddress = facts.address;
    trappedLobbyEvent([&] { alertForAnnouncement(nick, game.countryIndex, pingText(facts.pingMs)); });
}

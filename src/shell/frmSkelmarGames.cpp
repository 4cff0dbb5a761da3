// The game list in the window: five list views, each showing one column of the core's game
// list, row for row.
#include "frmSkelmar.h"

#include "ListsScrollTogether.h"
#include "games/GameListModel.h"

#include <QListView>

void frmSkelmar::bindGameList()
{
    GameListModel& games = core_.games();
    const std::pair<QListView*, int> columns[] = {
        {lstGames, GameListModel::NameColumn},    {lstVersion, GameListModel::VersionColumn},
        {lstCountry, GameListModel::CountryColumn}, {lstTime, GameListModel::TimeColumn},
        {lstPing, GameListModel::PingColumn},
    };
    for (const auto& [view, column] : columns) {
        view->setModel(&games);
        view->setModelColumn(column);
        // Row i of every column is the same game: all rows of all five are one height.
        view->setUniformItemSizes(true);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // The visible columns scroll as one, with the one scroll bar at the right of the last
    // (the time column is never shown).
    new ListsScrollTogether({lstGames, lstVersion, lstPing, lstCountry}, this);
    lstTime->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

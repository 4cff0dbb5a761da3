#pragma once
#include "GameRow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// What the window does after one aging tick.
struct AgingTickResult {
    // A game outlived its time and left the table: redisplay the whole list. The time column
    // then shows the stored ages until the next tick.
    bool gameRemoved = false;
    QString removedNick;
    QString removedName; // as the list showed it
    // Without a removal: the new time-to-live texts for the first shown rows, in row order.
    QStringList timeToLive;
};

// The game list: every game announced in the lobby, the most recently announced on top.
// Rows are filled from the top without gaps. The table holds one more row than is shown, so a
// game pushed to the bottom waits out of sight until a game above it goes.
//
// A game belongs to its host's nick exactly, written with or without the router mark: "Bob"
// never stands for "Bobby". An empty text, or one with a blank (which no nick has), stands for
// no game at all.
//
// The games shown are the filled rows from the top, at most ShownRowCount of them; removing the
// only shown game empties the whole table, and aging only touches shown games.
class GameTable {
public:
    static constexpr int RowCount = 33;
    static constexpr int ShownRowCount = 32;
    // Seconds a game stays listed without being announced again.
    static constexpr int TimeToLive = 30;

    const GameRow& row(int index) const;

    // The rows to show: from the top to the first empty row, at most ShownRowCount.
    QList<GameRow> rowsForDisplay() const;
    // How many rows that is.
    int shownCount() const;

    // Puts an announced game on top: a game already listed for this nick moves up from its
    // row, any other game pushes every row down (a game in the last row falls out). Age 0;
    // country the name at countryIndex, or none. A refreshed game keeps its last ping and a new
    // one has none until setPing() has the measurement. False (nothing changed) for an empty
    // nick or one with a blank.
    bool recordAnnouncement(const QString& nick, const QString& versionText, bool behindRouter,
                            std::optional<int> countryIndex);

    // Stores a measured ping for the nick's game, wherever later announcements have moved it;
    // 0 ms (or less) says nothing and is stored as none. False when the nick has no game listed
    // any more.
    bool setPing(const QString& nick, std::optional<int> pingMs);

    // Puts the user's own hosted game on top, the same way as an announcement; it has no ping.
    // False (nothing changed) for an empty nick or one with a blank.
    bool addOwnGame(const QString& nick, bool behindRouter, const QString& versionText, const QString& countryName);

    // Removes the game of `nick`; the rows below move up. With only one game shown, the whole
    // table is emptied. False when no game of that nick is listed or nothing is shown.
    bool clearGameFromList(const QString& nick);

    // One second passes: each shown game, from the top, gets one second older. The first game
    // older than TimeToLive is removed and the tick ends there, so games further down age on
    // the next tick and two games expiring together leave on two successive ticks.
    AgingTickResult agingTick();

    // Empties every row (disconnect).
    void clear();

private:
    std::optional<int> findGameOf(const QString& nick) const;
    // Frees row 0 for a game: shifts rows down over the game's old row, or over the last row.
    void makeRoomOnTop(std::optional<int> oldRow);
    void removeRow(int index);
    int filledRowCount() const;

    std::array<GameRow, RowCount> rows_;
};

#pragma once
#include "GameRowText.h"
#include "GameTable.h"

#include <QAbstractTableModel>

class QTimer;
struct Announcement;

// The game list for views: one row per shown game of a GameTable, the most recently announced
// on top, in five columns (host, release, country, time, ping). Every change is passed on as
// the rows it touches: an announcement moves or inserts a row, a removal removes one, and the
// ageing tick changes the time column only.
//
// The time column shows what the game list has always shown there: the games' ages as stored
// right after the list changed, and their time to live (TimeToLive minus the age) after an
// ageing tick that removed nothing.
//
// The ageing runs once a second (timerClearOldGames) between startAgeing() and stopAgeing().
class GameListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, VersionColumn, CountryColumn, TimeColumn, PingColumn, ColumnCount };
    // What a row is, beside its cells (any column of the row answers them): the host's nick as
    // the lobby knows it and the release text it announced.
    enum Role { HostNickRole = Qt::UserRole + 1, ReleaseRole };

    explicit GameListModel(QObject* parent = nullptr);
    ~GameListModel() override;

    const GameTable& table() const { return table_; }
    QTimer* agingTimer() const { return agingTimer_; }

    // A received announcement: the game goes on top with the ping measured for its host (none,
    // or 0 ms, shows as "-"). False when the nick can hold no game.
    bool recordAnnouncement(const QString& nick, const Announcement& game, std::optional<int> pingMs);
    // The user's own hosted game on top, with no ping.
    bool addOwnGame(const QString& nick, bool behindRouter, const QString& versionText, const QString& countryName);
    // Takes the game of the nick off the list (its close notice, its host quitting or kicked,
    // the end of the user's own hosting). False when it has none listed.
    bool removeGameOf(const QString& nick);
    // One second passes: see GameTable::agingTick.
    AgingTickResult agingTick();
    // Empties the list (disconnect).
    void clear();

    void startAgeing();
    void stopAgeing();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    // Brings the rows the views see to `rows` with the fewest row signals: removals, moves and
    // insertions by the game's host, then one dataChanged over the cells that differ.
    void showRows(const QList<GameRow>& rows);
    // The table's shown rows, with the time column as the list shows it after a change.
    QList<GameRow> rowsAfterChange() const;
    static QString cell(const GameCells& cells, int column);

    GameTable table_;
    QList<GameRow> shown_;
    QTimer* agingTimer_;
};

/*
 * Keeps the views' rows in step with a GameTable. Each change to the table goes to the table
 * first; showRows then brings shown_, the rows the views see, to the table's rows with removals,
 * moves and insertions, and one dataChanged over the cells that differ. The ageing timer calls
 * agingTick once a second. While no game has been removed, agingTick shows time to live in place
 * of the stored age.
 */
#include "GameListModel.h"

#include "GameNotices.h"
#include "GameRowText.h"

#include <QTimer>
#include <climits>

namespace {
// A game is its host's: the name may gain or lose the router mark and still be the same row.
const QString& gameKey(const GameRow& row) { return row.hostNick; }
} // namespace

GameListModel::GameListModel(QObject* parent) : QAbstractTableModel(parent), agingTimer_(new QTimer(this))
{
    agingTimer_->setObjectName(QStringLiteral("timerClearOldGames"));
    agingTimer_->setInterval(1000);
    // The timer is a child of the model, so it is deleted along with the model.
    connect(agingTimer_, &QTimer::timeout, this, [this] { agingTick(); });
}

GameListModel::~GameListModel() = default;

void GameListModel::startAgeing() { agingTimer_->start(); }

void GameListModel::stopAgeing() { agingTimer_->stop(); }

bool GameListModel::recordAnnouncement(const QString& nick, const Announcement& game, std::optional<int> pingMs)
{
    // A refused announcement changes nothing, so no row signals go out.
    if (!table_.recordAnnouncement(nick, game.versionText, game.behindRouter, game.countryIndex))
        return false;
    table_.setPing(nick, pingMs);
    showRows(rowsAfterChange());
    return true;
}

bool GameListModel::addOwnGame(const QString& nick, bool behindRouter, const QString& versionText,
                               const QString& countryName)
{
    if (!table_.addOwnGame(nick, behindRouter, versionText, countryName))
        return false;
    showRows(rowsAfterChange());
    return true;
}

bool GameListModel::removeGameOf(const QString& nick)
{
    if (!table_.clearGameFromList(nick))
        return false;
    showRows(rowsAfterChange());
    return true;
}

AgingTickResult GameListModel::agingTick()
{
    // With nothing shown, the table is not aged and the default result comes back.
    if (shown_.isEmpty())
        return {};
    const AgingTickResult tick = table_.agingTick();
    // After a removal, the rows show stored ages, as after any other change.
    if (tick.gameRemoved) {
        showRows(rowsAfterChange());
        return tick;
    }
    QList<GameRow> rows = table_.rowsForDisplay();
    // Only rows the tick reported on are converted: an age of 15 shows as TimeToLive minus 15.
    for (int i = 0; i < rows.size() && i < tick.timeToLive.size(); ++i)
        rows[i].age = GameTable::TimeToLive - rows[i].age;
    showRows(rows);
    return tick;
}

void GameListModel::clear()
{
    // The table is emptied even when no rows are shown; a reset is needed only when views hold
    // rows.
    table_.clear();
    if (shown_.isEmpty())
        return;
    beginResetModel();
    shown_.clear();
    endResetModel();
}

QList<GameRow> GameListModel::rowsAfterChange() const { return table_.rowsForDisplay(); }

void GameListModel::showRows(const QList<GameRow>& rows)
{
    // Every announcement of a busy lobby comes here: the keys are made once, not per comparison.
    QStringList wanted;
    wanted.reserve(rows.size());
    for (const GameRow& row : rows)
        wanted.append(gameKey(row));
    QStringList shownKeys;
    shownKeys.reserve(shown_.size());
    for (const GameRow& row : std::as_const(shown_))
        shownKeys.append(gameKey(row));

    // An announcement moves a game by one place at most, unless it is the one going to the top:
    // looking next to its old place first spares most searches through the whole list.
    const auto stillListed = [&](int i) {
        // Looks at the old place and its two neighbours before falling back to a search through
        // the whole list.
        const QString& key = shownKeys.at(i);
        for (const int near : {i, i + 1, i - 1}) {
            if (near >= 0 && near < wanted.size() && wanted.at(near) == key)
                return true;
        }
        return wanted.contains(key);
    };
    // Games that left, from the bottom up so the rows above keep their numbers.
    for (int i = int(shown_.size()) - 1; i >= 0; --i) {
        if (!stillListed(i)) {
            // Removing from the bottom up keeps the numbers of the rows not yet looked at valid.
            beginRemoveRows(QModelIndex(), i, i);
            shown_.removeAt(i);
            shownKeys.removeAt(i);
            endRemoveRows();
        }
    }
    // Every game to its row: one further down moves up, a new one is inserted.
    for (int j = 0; j < rows.size(); ++j) {
        // A row already in place needs no signal.
        if (j < shownKeys.size() && shownKeys.at(j) == wanted.at(j))
            continue;
        // The search starts at j + 1 because rows 0 to j - 1 already match. With shown A,B,C and
        // wanted C,A,B, C is found at 2 and moved to 0, and then rows 1 and 2 match.
        const int from = int(shownKeys.indexOf(wanted.at(j), j + 1));
        if (from >= 0) {
            // from is always greater than j, so j is a valid destination for a move upward.
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), j);
            shown_.move(from, j);
            shownKeys.move(from, j);
            endMoveRows();
        } else {
            // A game not found below j is new and is inserted with its final data.
            beginInsertRows(QModelIndex(), j, j);
            shown_.insert(j, rows.at(j));
            shownKeys.insert(j, wanted.at(j));
            endInsertRows();
        }
    }
    // The cells that differ now, as one block.
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    for (int i = 0; i < rows.size(); ++i) {
        // Rows just inserted already equal their new data and are skipped.
        if (shown_.at(i) == rows.at(i))
            continue;
        const GameCells before = gameRowCells(shown_.at(i));
        const GameCells after = gameRowCells(rows.at(i));
        // The smallest block covering every differing cell is kept: a time change in row 0 and a
        // ping change in row 2 give rows 0 to 2 and the time to ping columns.
        for (int c = 0; c < ColumnCount; ++c) {
            if (cell(before, c) != cell(after, c)) {
                top = std::min(top, i);
                bottom = std::max(bottom, i);
                left = std::min(left, c);
                right = std::max(right, c);
            }
        }
    }
    // shown_ takes the new rows only after the old cells have been compared.
    shown_ = rows;
    if (bottom < 0)
        return;
    // A row keeps its host; its release may change with a new announcement.
    if (left <= VersionColumn && VersionColumn <= right)
        emit dataChanged(index(top, left), index(bottom, right), {Qt::DisplayRole, ReleaseRole});
    else
        emit dataChanged(index(top, left), index(bottom, right), {Qt::DisplayRole});
}

QString GameListModel::cell(const GameCells& cells, int column)
{
    switch (column) {
    case NameColumn: return cells.name;
    case VersionColumn: return cells.version;
    case CountryColumn: return cells.country;
    case TimeColumn: return cells.age;
    case PingColumn: return cells.ping;
    // A column out of range shows as empty text.
    default: return QString();
    }
}

// The model is a flat table, so a valid parent has no children.
int GameListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

int GameListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant GameListModel::data(const QModelIndex& index, int role) const
{
    // Refuses invalid indexes and indexes with a parent before shown_ is read.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const GameRow& row = shown_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return cell(gameRowCells(row), index.column());
    case HostNickRole: return row.hostNick;
    case ReleaseRole: return row.release;
    default: return QVariant();
    }
}

QHash<int, QByteArray> GameListModel::roleNames() const
{
    // Adds the two row roles to the default names, so the display role keeps its name.
    QHash<int, QByteArray> names = QAbstractTableModel::roleNames();
    names.insert(HostNickRole, "hostNick");
    names.insert(ReleaseRole, "release");
    return names;
}

QVariant GameListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    switch (section) {
    case NameColumn: return QStringLiteral("Games");
    case VersionColumn: return QStringLiteral("Ver.");
    case CountryColumn: return QStringLiteral("Country");
    case TimeColumn: return QStringLiteral("Time to live");
    case PingColumn: return QStringLiteral("Ping");
    default: return QVariant();
    }
}

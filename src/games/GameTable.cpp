#include "GameTable.h"

#include "GameRowText.h"

#include "settings/CountryTable.h"

#include <algorithm>

namespace {
// Nicks on the server never hold a blank, and the router mark is written after one; so a text
// with a blank is nobody's nick, and every name leads back to exactly one nick. That is what
// keeps a host from ever being listed twice.
bool isGameNick(const QString& nick)
{
    return !nick.isEmpty() && !nick.contains(QLatin1Char(' '));
}

std::optional<QString> countryNameOfIndex(std::optional<int> countryIndex)
{
    if (!countryIndex || *countryIndex < 0 || *countryIndex >= CountryCount)
        return std::nullopt;
    return countryNames().at(*countryIndex);
}
} // namespace

const GameRow& GameTable::row(int index) const
{
    static const GameRow kNoRow;
    if (index < 0 || index >= RowCount)
        return kNoRow;
    return rows_[std::size_t(index)];
}

int GameTable::shownCount() const { return std::min(filledRowCount(), int(ShownRowCount)); }

QList<GameRow> GameTable::rowsForDisplay() const
{
    QList<GameRow> shown;
    for (int i = 0; i < ShownRowCount && !rows_[std::size_t(i)].hostNick.isEmpty(); ++i)
        shown.append(rows_[std::size_t(i)]);
    return shown;
}

bool GameTable::recordAnnouncement(const QString& nick, const QString& versionText, bool behindRouter,
                                   std::optional<int> countryIndex)
{
    if (!isGameNick(nick))
        return false;
    const std::optional<int> oldRow = findGameOf(nick);
    // The ping is measured after the game is listed; until then a known game shows its last
    // measurement rather than a number that belongs to another host.
    const std::optional<int> lastPing = oldRow ? rows_[std::size_t(*oldRow)].pingMs : std::nullopt;
    makeRoomOnTop(oldRow);
    rows_[0] = GameRow{nick, behindRouter, versionText, countryNameOfIndex(countryIndex), 0, lastPing};
    return true;
}

bool GameTable::setPing(const QString& nick, std::optional<int> pingMs)
{
    const std::optional<int> index = findGameOf(nick);
    if (!index)
        return false;
    rows_[std::size_t(*index)].pingMs = measuredPing(pingMs);
    return true;
}

bool GameTable::addOwnGame(const QString& nick, bool behindRouter, const QString& versionText,
                           const QString& countryName)
{
    if (!isGameNick(nick))
        return false;
    makeRoomOnTop(findGameOf(nick));
    rows_[0] = GameRow{nick, behindRouter, versionText, countryName, 0, std::nullopt};
    return true;
}

bool GameTable::clearGameFromList(const QString& nick)
{
    if (shownCount() == 0)
        return false;
    const std::optional<int> index = findGameOf(nick);
    if (!index)
        return false;
    removeRow(*index);
    return true;
}

AgingTickResult GameTable::agingTick()
{
    AgingTickResult result;
    const int shown = shownCount();
    for (int i = 0; i < shown; ++i) {
        GameRow& game = rows_[std::size_t(i)];
        const int age = ++game.age;
        if (age > TimeToLive) {
            result.gameRemoved = true;
            result.removedNick = game.hostNick;
            result.removedName = gameNameText(game.hostNick, game.behindRouter);
            result.timeToLive.clear();
            removeRow(i);
            return result;
        }
        result.timeToLive.append(QString::number(TimeToLive - age));
    }
    return result;
}

void GameTable::clear()
{
    rows_.fill(GameRow{});
}

std::optional<int> GameTable::findGameOf(const QString& nick) const
{
    if (!isGameNick(nick))
        return std::nullopt;
    for (int i = 0; i < RowCount; ++i) {
        if (rows_[std::size_t(i)].hostNick == nick)
            return i;
    }
    return std::nullopt;
}

void GameTable::makeRoomOnTop(std::optional<int> oldRow)
{
    // A refresh also restarts the clock of the game that was on top (it moves down one row).
    // Every other copy of the program does the same, so the lists of all players age alike.
    if (oldRow)
        rows_[0].age = 0;
    const int overwritten = oldRow.value_or(RowCount - 1);
    for (int k = overwritten; k >= 1; --k)
        rows_[std::size_t(k)] = rows_[std::size_t(k - 1)];
}

void GameTable::removeRow(int index)
{
    if (shownCount() == 1) {
        clear();
        return;
    }
    // Everything below moves up, the hidden last row included, and the last row is emptied:
    // no game may stay behind as a second copy of the one above it.
    for (int k = index; k < RowCount - 1; ++k)
        rows_[std::size_t(k)] = rows_[std::size_t(k + 1)];
    rows_[RowCount - 1] = GameRow{};
}

int GameTable::filledRowCount() const
{
    int count = 0;
    while (count < RowCount && !rows_[std::size_t(count)].hostNick.isEmpty())
        ++count;
    return count;
}

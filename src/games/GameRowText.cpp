/*
 * Turns a stored game row into the five display cells, passing pings through measuredPing so that
 * a missing answer and 0 ms both print as "-".
 */
#include "GameRowText.h"

std::optional<int> measuredPing(std::optional<int> pingMs) { return pingMs && *pingMs > 0 ? pingMs : std::nullopt; }

QString pingText(std::optional<int> pingMs)
{
    const std::optional<int> ms = measuredPing(pingMs);
    return ms ? QString::number(*ms) : QStringLiteral("-");
}

QString gameNameText(const QString& hostNick, bool behindRouter)
{
    return behindRouter ? hostNick + QStringLiteral(" (R)") : hostNick;
}

GameCells gameRowCells(const GameRow& row)
{
    // An empty host nick marks an empty row, so every cell stays empty instead of showing "-".
    if (row.hostNick.isEmpty())
        return GameCells{};
    return GameCells{gameNameText(row.hostNick, row.behindRouter), row.release,
                     row.country.value_or(QStringLiteral("-")), QString::number(row.age), pingText(row.pingMs)};
}

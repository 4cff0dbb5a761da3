#include "GameRowText.h"

QString pingText(std::optional<int> pingMs)
{
    if (!pingMs || *pingMs <= 0)
        return QStringLiteral("-");
    return QString::number(*pingMs);
}

QString gameNameText(const QString& hostNick, bool behindRouter)
{
    return behindRouter ? hostNick + QStringLiteral(" (R)") : hostNick;
}

GameCells gameRowCells(const GameRow& row)
{
    if (row.hostNick.isEmpty())
        return GameCells{};
    return GameCells{gameNameText(row.hostNick, row.behindRouter), row.release,
                     row.country.value_or(QStringLiteral("-")), QString::number(row.age), pingText(row.pingMs)};
}

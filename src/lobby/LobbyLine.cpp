#include "LobbyLine.h"

std::optional<LobbyLine> splitLobbyLine(const QString& line)
{
    if (!line.startsWith(u':'))
        return std::nullopt;
    const qsizetype blank = line.indexOf(u' ');
    if (blank < 0)
        return std::nullopt;
    qsizetype nickEnd = line.indexOf(u'!');
    if (nickEnd < 0 || nickEnd > blank)
        nickEnd = blank;

    const QString rest = line.mid(blank + 1);
    const qsizetype commandEnd = rest.indexOf(u' ');
    if (commandEnd < 0)
        return std::nullopt;
    return LobbyLine{line.mid(1, nickEnd - 1), rest.left(commandEnd), rest.mid(commandEnd + 1)};
}

std::optional<QString> keepAliveAnswer(const QString& line)
{
    const qsizetype ping = line.indexOf(QLatin1String("PING"));
    if (ping < 0)
        return std::nullopt;
    const QString echo = line.mid(ping + 5);
    if (echo.isEmpty())
        return std::nullopt;
    return QStringLiteral("PONG ") + echo;
}

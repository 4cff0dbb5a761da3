/*
 * Splits raw lobby lines into prefix nick, command and parameters, and builds the PONG answer to
 * keep-alive pings; either returns nothing rather than guess when a line does not fit.
 */
#include "LobbyLine.h"

std::optional<LobbyLine> splitLobbyLine(const QString& line)
{
    if (!line.startsWith(u':'))
        return std::nullopt;
    const qsizetype blank = line.indexOf(u' ');
    if (blank < 0)
        return std::nullopt;
    const qsizetype commandEnd = line.indexOf(u' ', blank + 1);
    if (commandEnd < 0)
        return std::nullopt;
    // Only a "!" inside the prefix ends the nick; the pieces are cut straight from the line.
    qsizetype nickEnd = QStringView(line).left(blank).indexOf(u'!');
    if (nickEnd < 0)
        nickEnd = blank;
    // For ":a!u@h PRIVMSG #c :hi" this gives nick "a", command "PRIVMSG" and params "#c :hi".
    return LobbyLine{line.mid(1, nickEnd - 1), line.mid(blank + 1, commandEnd - blank - 1), line.mid(commandEnd + 1)};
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

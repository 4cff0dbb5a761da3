/*
 * Reads one received lobby line once into a ReceivedLine. The command word is found after an
 * optional ":prefix ". The line is split into pieces only when it has both a prefix and a blank
 * after the command. A NOTICE or a WHO reply is then read further. keepAliveReply and
 * serverClosingReason use those pieces, or cut the raw text when the line has none.
 */
#include "ReceivedLine.h"

#include "WordFunctions.h"

#include <QStringList>

namespace {
// Where the command word starts: behind the prefix when there is one; -1 when a prefix has no
// blank behind it (no command at all).
qsizetype commandStart(const QString& text)
{
    if (!text.startsWith(u':'))
        return 0;
    const qsizetype blank = text.indexOf(u' ');
    // ":srv PING x" gives 5; a bare ":srv" gives -1.
    return blank < 0 ? -1 : blank + 1;
}

// The parameters: everything behind the blank that ends the command word.
QString parametersOf(const QString& text)
{
    const qsizetype start = commandStart(text);
    if (start < 0)
        return QString();
    const qsizetype blank = text.indexOf(u' ', start);
    // "PING abc" gives "abc"; "PING" alone gives an empty string.
    return blank < 0 ? QString() : text.mid(blank + 1);
}

GameNoticeReading readGameNotice(const QString& params)
{
    GameNoticeReading notice{classifyNotice(params), std::nullopt};
    if (notice.kind == NoticeKind::PossibleAnnouncement)
        notice.game = decodeAnnouncement(params);
    return notice;
}

std::optional<WhoReplyReading> readWhoReply(const QString& params)
{
    QString rest = params;
    QStringList words;
    // Up to six words are taken, stopping early when nothing is left to read.
    for (int i = 0; i < 6 && !rest.isEmpty(); ++i) {
        words << processParam(rest);
        rest = processRest(rest);
    }
    if (words.size() < 6)
        return std::nullopt; // a reply too short to name a host and a nick
    // Word 5 is the nick and word 3 the host, following the reply's field order.
    return WhoReplyReading{words.at(5), words.at(3)};
}
} // namespace

ReceivedLine readReceivedLine(QString text, bool cut)
{
    ReceivedLine line;
    line.cut = cut;
    const qsizetype start = commandStart(text);
    if (start >= 0) {
        const qsizetype end = text.indexOf(u' ', start);
        line.command = lobbyCommandOf(QStringView(text).mid(start, (end < 0 ? text.size() : end) - start));
        // Only a prefixed line with a blank after its command is split. So gameNotice and who stay
        // empty for any other line, even with a matching command.
        if (start > 0 && end >= 0)
            line.parts = splitLobbyLine(text);
    }
    if (line.parts && line.command == LobbyCommand::Notice)
        line.gameNotice = readGameNotice(line.parts->params);
    else if (line.parts && line.command == LobbyCommand::Who352)
        line.who = readWhoReply(line.parts->params);
    line.text = std::move(text);
    return line;
}

std::optional<QString> keepAliveReply(const ReceivedLine& line)
{
    if (line.command != LobbyCommand::Ping)
        return std::nullopt;
    const QString token = line.parts ? line.parts->params : parametersOf(line.text);
    if (token.isEmpty())
        return std::nullopt;
    return QStringLiteral("PONG ") + token;
}

QString serverClosingReason(const ReceivedLine& line)
{
    if (line.command != LobbyCommand::Error)
        return QString();
    const QString params = line.parts ? line.parts->params : parametersOf(line.text);
    const qsizetype colon = params.indexOf(u':');
    // For "ERROR :Closing Link (x)" the reason is "Closing Link (x)"; parameters without a colon
    // are returned whole, trimmed.
    return (colon < 0 ? params : params.mid(colon + 1)).trimmed();
}

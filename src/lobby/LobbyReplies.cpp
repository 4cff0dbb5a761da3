#include "LobbyReplies.h"

#include "WordFunctions.h"

#include "common/AppError.h"

#include <limits>

namespace {
constexpr QChar kCtcpMark = QChar(1);

QString stripNickMarks(QString word)
{
    static const QString marks = QStringLiteral("&~+@");
    qsizetype marked = 0;
    while (marked < word.size() && marks.contains(word.at(marked)))
        ++marked;
    return word.mid(marked);
}

QString trailingText(const QString& params) { return processParam(processRest(params)); }

QString channelChatLine(const QString& nick, const QString& text)
{
    static const QString action = QString(kCtcpMark) + QStringLiteral("ACTION");
    if (!text.startsWith(action))
        return QLatin1Char('<') + nick + QStringLiteral("> ") + text;
    // The action's text runs from the eighth character to the one before the closing mark
    // (which is dropped unseen, whatever it is). A bare mark and "ACTION" leave no text.
    const qsizetype length = qMax<qsizetype>(0, text.size() - 8);
    return QStringLiteral("- ") + nick + text.mid(7, length);
}
} // namespace

QStringList namesInReply(const QString& params)
{
    QString names = processParam(processRest(processRest(processRest(params))));
    QStringList nicks;
    do {
        const QString nick = stripNickMarks(processParam(names));
        names = processRest(names);
        if (!nick.isEmpty())
            nicks.append(nick);
    } while (!names.isEmpty());
    return nicks;
}

QString kickedNick(const QString& params) { return processParam(processRest(params)); }

QString kickReason(const QString& params)
{
    const qsizetype colon = params.indexOf(u':');
    return colon < 0 ? params : params.mid(colon + 1);
}

QString joinHost(const QString& line)
{
    qint16 position = 1;
    QString host;
    Skip_value(position, line, QStringLiteral("@"));
    if (position == std::numeric_limits<qint16>::max())
        throw AppError::overflow(executableName() + QStringLiteral(".joinHost"));
    ++position; // behind the "@"
    AddChar(position, line, host);
    return host;
}

std::optional<QString> chatLineFor(const LobbyLine& line, const QString& channelName, const QString& ownNick)
{
    const QString target = processParam(line.params);
    const QString text = trailingText(line.params);
    if (target == channelName)
        return channelChatLine(line.prefixNick, text);
    if (target == ownNick) {
        if (text.endsWith(kCtcpMark))
            return std::nullopt;
        return QStringLiteral("message from <") + line.prefixNick + QStringLiteral("> ") + text;
    }
    return QStringLiteral("(!!!) <") + line.prefixNick + QStringLiteral("> ") + line.params;
}

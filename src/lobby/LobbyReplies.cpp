/*
 * Reads what the dispatcher needs from reply parameters: nicks of a names reply, nick marks of a
 * feature reply, a kick's nick and reason, a joiner's host, and the chat line for a PRIVMSG. Lists
 * are walked as views with firstParam and restParams, where a leading ":" starts the trailing
 * parameter that takes the rest of the line.
 */
#include "LobbyReplies.h"

#include "WordFunctions.h"

#include "common/AppError.h"

#include <limits>

namespace {
constexpr QChar kCtcpMark = QChar(1);

QStringView withoutMarks(QStringView word, QStringView marks)
{
    // Counts leading characters found in marks, so "@+bob" gives "bob" with the default marks and
    // "@@" gives an empty view.
    qsizetype marked = 0;
    while (marked < word.size() && marks.contains(word.at(marked)))
        ++marked;
    return word.mid(marked);
}

// processParam and processRest on views: a names reply is walked once, not copied per nick.
QStringView firstParam(QStringView list)
{
    if (list.startsWith(u':'))
        return list.mid(1);
    const qsizetype blank = list.indexOf(u' ');
    return blank >= 1 ? list.left(blank) : list;
}

QStringView restParams(QStringView list)
{
    // The trailing parameter is the last, so nothing follows it; with no blank left there is
    // nothing more either.
    if (list.startsWith(u':'))
        return {};
    const qsizetype blank = list.indexOf(u' ');
    return blank < 0 ? QStringView() : list.mid(blank + 1);
}

QString trailingText(const QString& params) { return firstParam(restParams(params)).toString(); }

// Nobody's marks are longer than this; a longer PREFIX token is no such list.
constexpr qsizetype kMaxNickMarks = 16;

QString channelChatLine(const QString& nick, const QString& text)
{
    static const QString action = QString(kCtcpMark) + QStringLiteral("ACTION");
    if (!text.startsWith(action))
        return QLatin1Char('<') + nick + QStringLiteral("> ") + text;
    // The action's text runs from the eighth character to the one before the closing mark
    // (which is dropped unseen, whatever it is). A bare mark and "ACTION" leave no text.
    const qsizetype length = qMax<qsizetype>(0, text.size() - 8);
    // A mark, "ACTION waves" and a mark make 14 characters: mid(7, 6) is " waves", giving "- bob
    // waves".
    return QStringLiteral("- ") + nick + text.mid(7, length);
}
} // namespace

QStringList namesInReply(const QString& params, QStringView marks)
{
    // Skips own nick, channel type and channel: "me = #c :@bob +amy" leaves "@bob +amy", which the
    // loop turns into "bob" and "amy"; an empty list yields no nicks.
    QStringView names = firstParam(restParams(restParams(restParams(params))));
    QStringList nicks;
    do {
        const QStringView nick = withoutMarks(firstParam(names), marks);
        names = restParams(names);
        if (!nick.isEmpty())
            nicks.append(nick.toString());
    } while (!names.isEmpty());
    return nicks;
}

std::optional<QString> nickMarksFromFeatures(const QString& params)
{
    // The tokens stand between the own nick and the trailing ":are supported by this server".
    for (QStringView rest = restParams(params); !rest.isEmpty() && !rest.startsWith(u':'); rest = restParams(rest)) {
        const QStringView token = firstParam(rest);
        if (!token.startsWith(QLatin1String("PREFIX=")))
            continue;
        const QStringView value = token.mid(7);
        if (value.isEmpty())
            return QString();
        const qsizetype close = value.indexOf(u')');
        // Marks longer than 16 characters after the ")" make the token unusable, and the search
        // ends there instead of trying later tokens.
        if (!value.startsWith(u'(') || close < 0 || value.size() - close - 1 > kMaxNickMarks)
            return std::nullopt;
        return value.mid(close + 1).toString();
    }
    return std::nullopt;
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
    // When position stands at the largest qint16 after Skip_value, an overflow AppError naming the
    // executable and joinHost is thrown instead of reading a host.
    if (position == std::numeric_limits<qint16>::max())
        throw AppError::overflow(executableName() + QStringLiteral(".joinHost"));
    ++position; // behind the "@"
    AddChar(position, line, host);
    return host;
}

std::optional<ReceivedChat> receivedChat(const LobbyLine& line, const QString& channelName, const QString& ownNick)
{
    const QStringView target = firstParam(line.params);
    const QString text = trailingText(line.params);
    // Compared exactly, case included; params "#c :hi" give target "#c" and text "hi".
    if (target == channelName)
        return ReceivedChat{channelChatLine(line.prefixNick, text), true};
    if (target == ownNick) {
        if (text.endsWith(kCtcpMark))
            return std::nullopt;
        return ReceivedChat{QStringLiteral("message from <") + line.prefixNick + QStringLiteral("> ") + text, false};
    }
    return ReceivedChat{QStringLiteral("(!!!) <") + line.prefixNick + QStringLiteral("> ") + line.params, false};
}

std::optional<QString> chatLineFor(const LobbyLine& line, const QString& channelName, const QString& ownNick)
{
    if (std::optional<ReceivedChat> chat = receivedChat(line, channelName, ownNick))
        return std::move(chat->text);
    return std::nullopt;
}

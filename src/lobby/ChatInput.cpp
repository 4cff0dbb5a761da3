/*
 * Turns a typed chat line into the IRC command to send and the line to echo in the chat view, and
 * filters keys typed into a nick field.
 */
#include "ChatInput.h"

#include "WordFunctions.h"

namespace {
constexpr QChar kCtcpMark = QChar(1);
constexpr char16_t kBackspace = 8;
} // namespace

// Only space characters are stripped; tabs and other whitespace stay.
QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

std::optional<ChatOutgoing> chatOutgoing(const QString& typed, const QString& channelName, const QString& nick,
                                         qint16& parsePos, QString& parseWord)
{
    const QString trimmed = trimBlanks(typed);
    if (trimmed.isEmpty())
        return std::nullopt;

    // Checked on the untrimmed text, so "/me " must start the line; the action goes out untrimmed,
    // between CTCP marks as an ACTION.
    if (typed.left(4).toUpper() == QLatin1String("/ME ")) {
        const QString action = typed.mid(4);
        return ChatOutgoing{QStringLiteral("PRIVMSG ") + channelName + QStringLiteral(" :") + kCtcpMark +
                                QStringLiteral("ACTION ") + action + kCtcpMark,
                            QStringLiteral("- ") + nick + QLatin1Char(' ') + action};
    }
    if (typed.left(5).toUpper() == QLatin1String("/MSG ")) {
        // Positions count from 1: 6 is the first character after "/MSG ", and the message is taken
        // from parsePos - 1 as AddChar leaves it.
        parsePos = 6;
        AddChar(parsePos, typed, parseWord);
        const QString message = trimBlanks(typed.mid(parsePos - 1));
        return ChatOutgoing{QStringLiteral("PRIVMSG ") + parseWord + QStringLiteral(" :") + message,
                            QStringLiteral("-> *") + parseWord + QStringLiteral("* ") + message};
    }
    return ChatOutgoing{QStringLiteral("PRIVMSG ") + channelName + QStringLiteral(" :") + trimmed,
                        QLatin1Char('<') + nick + QStringLiteral("> ") + trimmed};
}

bool nickKeyAccepted(char16_t keyCode)
{
    if (keyCode == kBackspace)
        return true;
    // The range 'A' to '}' takes both letter cases and the characters [\]^_`{|} among them.
    return (keyCode >= u'0' && keyCode <= u'9') || (keyCode >= u'A' && keyCode <= u'}');
}

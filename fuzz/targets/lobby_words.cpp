// A line from the lobby server, taken apart the ways the dispatcher, the chat and the reply
// handlers do: the split into prefix, command and parameters, the keep-alive answer, the word
// functions walked over the whole line, and the readers of the replies the program knows.
// Everything here comes from other people's clients and servers.
//
// Input: one line as the reader hands it over (Windows-1252 text).
#include "support/FuzzCheck.h"

#include "common/AnsiCodePage.h"
#include "common/AppError.h"
#include "lobby/LobbyLine.h"
#include "lobby/LobbyReplies.h"
#include "lobby/WordFunctions.h"

#include <limits>

namespace {

constexpr qsizetype kLongestWalk = std::numeric_limits<qint16>::max();

// The position is 16 bits wide: the only failure a walk may meet is the overflow of a line
// about as long as it can count, and the reader never hands over such a line.
template <class Step>
void orOverflow(const QString& line, Step step)
{
    try {
        step();
    } catch (const AppError& e) {
        FUZZ_CHECK(e.number() == AppError::Overflow && line.size() >= kLongestWalk - 1,
                   QStringLiteral("AppError %1 %2 on %3").arg(e.number()).arg(e.description(), fuzz::shown(line)));
    }
}

void checkSplit(const QString& line)
{
    const std::optional<LobbyLine> split = splitLobbyLine(line);
    if (!split)
        return;
    FUZZ_CHECK(line.startsWith(QLatin1Char(':') + split->prefixNick), fuzz::shown(line));
    FUZZ_CHECK(!split->prefixNick.contains(QLatin1Char(' ')) && !split->prefixNick.contains(QLatin1Char('!')), fuzz::shown(line));
    FUZZ_CHECK(!split->command.contains(QLatin1Char(' ')), fuzz::shown(line));
    FUZZ_CHECK(line.endsWith(QLatin1Char(' ') + split->command + QLatin1Char(' ') + split->params), fuzz::shown(line));
}

void checkKeepAlive(const QString& line)
{
    const std::optional<QString> answer = keepAliveAnswer(line);
    if (!answer)
        return;
    FUZZ_CHECK(answer->startsWith(QLatin1String("PONG ")) && answer->size() > 5, fuzz::shown(*answer));
    FUZZ_CHECK(line.endsWith(answer->mid(5)), fuzz::shown(line));
}

// processParam and processRest walk a parameter list to its end, one parameter at a time.
void walkParameters(const QString& params)
{
    QString rest = params;
    while (true) {
        const QString param = processParam(rest);
        const QString next = processRest(rest);
        if (rest.startsWith(QLatin1Char(':'))) {
            FUZZ_CHECK(param == rest.mid(1) && next.isEmpty(), fuzz::shown(rest));
        } else {
            FUZZ_CHECK(rest.startsWith(param), fuzz::shown(rest));
            FUZZ_CHECK(rest.endsWith(next) && (next.isEmpty() || next.size() < rest.size()), fuzz::shown(rest));
        }
        if (next.isEmpty())
            break;
        rest = next;
    }
}

// AddChar (to a blank) and AddChar2 (to a "!") walked word by word over the line.
void walkWords(const QString& line, QChar end, void (*addChar)(qint16&, const QString&, QString&))
{
    orOverflow(line, [&] {
        qint16 position = 1;
        QString word;
        while (position <= line.size()) {
            const qint16 start = position;
            addChar(position, line, word);
            FUZZ_CHECK(position >= start && word == line.mid(start - 1, position - start), fuzz::shown(line));
            FUZZ_CHECK(!word.contains(end), fuzz::shown(line));
            FUZZ_CHECK(position == line.size() + 1 || line.at(position - 1) == end, fuzz::shown(line));
            if (position == std::numeric_limits<qint16>::max())
                break;
            ++position;
        }
    });
}

void walkSkips(const QString& line, const QString& skip)
{
    orOverflow(line, [&] {
        qint16 position = 1;
        while (position <= line.size()) {
            const qint16 start = position;
            Skip_value(position, line, skip);
            FUZZ_CHECK(position >= start && position <= line.size() + 1, fuzz::shown(line));
            if (skip.size() != 1)
                FUZZ_CHECK(position == line.size() + 1, QStringLiteral("a skip text of %1 characters was found").arg(skip.size()));
            else if (position <= line.size())
                FUZZ_CHECK(line.at(position - 1) == skip.at(0), fuzz::shown(line));
            if (position == std::numeric_limits<qint16>::max())
                break;
            ++position;
        }
    });
}

// A position below 1 is refused with AppError 5, never read from.
void badPositions(const QString& line)
{
    for (const qint16 bad : {qint16(0), qint16(-1), std::numeric_limits<qint16>::min()}) {
        int refused = 0;
        QString word;
        qint16 position = bad;
        try { AddChar(position, line, word); } catch (const AppError& e) { refused += e.number() == AppError::InvalidArgument; }
        position = bad;
        try { AddChar2(position, line, word); } catch (const AppError& e) { refused += e.number() == AppError::InvalidArgument; }
        position = bad;
        try { Skip_value(position, line, QStringLiteral("@")); } catch (const AppError& e) { refused += e.number() == AppError::InvalidArgument; }
        FUZZ_CHECK(refused == 3, QStringLiteral("position %1").arg(bad));
    }
}

void readReplies(const QString& line)
{
    const std::optional<LobbyLine> split = splitLobbyLine(line);
    const LobbyLine lobbyLine = split.value_or(LobbyLine{QString(), QString(), line});
    // A list with two blanks in a row gives a word that begins with a blank (processParam keeps
    // such a text whole); servers do not send that, and it is kept as the other copies keep it.
    for (const QString& nick : namesInReply(lobbyLine.params)) {
        FUZZ_CHECK(!nick.isEmpty(), fuzz::shown(lobbyLine.params));
        FUZZ_CHECK(!QStringLiteral("&~+@").contains(nick.at(0)), fuzz::shown(nick));
    }
    const QString kicked = kickedNick(lobbyLine.params);
    FUZZ_CHECK(lobbyLine.params.contains(kicked), fuzz::shown(kicked));
    FUZZ_CHECK(lobbyLine.params.endsWith(kickReason(lobbyLine.params)), fuzz::shown(lobbyLine.params));
    orOverflow(line, [&] {
        const QString host = joinHost(line);
        FUZZ_CHECK(!host.contains(QLatin1Char(' ')) && line.contains(host), fuzz::shown(host));
    });

    // The three kinds of PRIVMSG: to the channel, to the user, to someone else.
    const QString target = processParam(lobbyLine.params);
    const QString others[] = {QStringLiteral("#lobby"), QStringLiteral("bob")};
    for (const QString& channel : {target, others[0]}) {
        for (const QString& ownNick : {target, others[1]}) {
            const std::optional<QString> chat = chatLineFor(lobbyLine, channel, ownNick);
            if (chat)
                FUZZ_CHECK(chat->contains(lobbyLine.prefixNick), fuzz::shown(*chat));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = fromAnsi(fuzz::rawBytes(data, size));
    checkSplit(line);
    checkKeepAlive(line);
    walkParameters(line);
    if (const std::optional<LobbyLine> split = splitLobbyLine(line))
        walkParameters(split->params);
    walkWords(line, QLatin1Char(' '), &AddChar);
    walkWords(line, QLatin1Char('!'), &AddChar2);
    walkSkips(line, QStringLiteral("@"));
    walkSkips(line, line.left(1));
    walkSkips(line, line.left(2));
    badPositions(line);
    readReplies(line);
    return 0;
}

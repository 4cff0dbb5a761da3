// Received data: the socket's bytes cut into lines; the keep-alive answered at once; lines that
// name a host wait for its address (and ping) while every line behind them waits too, so what
// the session hands on keeps the order in which the server sent it.
#include "LobbySessionPrivate.h"

#include "common/AppError.h"
#include "games/GameNotices.h"
#include "lobby/LobbyReplies.h"

#include <QScopeGuard>
#include <QTcpSocket>

namespace {
// Bytes taken from the socket at a time: the lines of one piece are dispatched before the
// next piece is read, so what waits in the reader stays small however much has arrived.
constexpr qint64 kReadPiece = 64 * 1024;

QString cutLineNotice()
{
    return QStringLiteral("A line from the Skelmar server was longer than %1 characters; its end was dropped.")
        .arg(LineReader::MaxLineLength);
}

// The host field of a WHO reply: the fourth word of its parameters (own nick, channel, user,
// host, server, nick, ...).
QString whoReplyHost(const QString& params)
{
    qsizetype start = 0;
    for (int word = 0; word < 3; ++word) {
        const qsizetype blank = params.indexOf(u' ', start);
        if (blank < 0)
            return QString();
        start = blank + 1;
    }
    const qsizetype end = params.indexOf(u' ', start);
    return params.mid(start, end < 0 ? -1 : end - start);
}
} // namespace

void LobbySession::Private::readSocket()
{
    // A handler that waits in a nested event loop (a message box) lets this event come again;
    // the loop below is still running and reads the new bytes in order when it gets back.
    if (reading)
        return;
    reading = true;
    const auto done = qScopeGuard([this] { reading = false; });
    try {
        const quint64 before = closes;
        while (closes == before && socket->bytesAvailable() > 0)
            takeBytes(socket->read(kReadPiece));
    } catch (const AppError& e) {
        q->reportError(QStringLiteral("error during data arrival: %1 %2").arg(e.number()).arg(e.description()));
    }
}

void LobbySession::feedForTesting(const QByteArray& bytes)
{
    if (d->reading)
        return;
    d->reading = true;
    const auto done = qScopeGuard([this] { d->reading = false; });
    d->takeBytes(bytes);
}

void LobbySession::Private::takeBytes(const QByteArray& bytes)
{
    const quint64 before = closes;
    reader.append(bytes);
    while (closes == before && reader.hasLine()) {
        LineReader::Line cut = reader.takeLine();
        admit(readReceivedLine(std::move(cut.text), cut.cut));
    }
}

void LobbySession::Private::admit(ReceivedLine line)
{
    // The keep-alive cannot wait for its turn: lines ahead of it may wait for slow lookups,
    // and the server drops a client that does not answer in time.
    if (const std::optional<QString> pong = keepAliveReply(line)) {
        q->send(*pong);
    } else if (line.command == LobbyCommand::Error) {
        // Said just before the server closes: the close is reported with it, whatever lines
        // still wait in front of this one.
        serverReason = serverClosingReason(line);
    }
    if (!line.cut && (!line.parts || line.command == LobbyCommand::Ping))
        return; // nothing else is done with these
    try {
        if (const std::optional<HostQuestion> question = hostQuestionFor(line)) {
            const LineQueue::Ticket ticket = lines.pushWaiting(std::move(line));
            fetcher->fetch(ticket, *question);
            return;
        }
    } catch (const AppError& e) {
        reportProcessingError(e);
        return;
    }
    lines.pushReady(std::move(line));
    handleReadyLines();
}

// The lines that need an address before they can be handled: a JOIN (the joiner's host,
// pinged unless it is the user's own join), a game announcement (its host, pinged) and a WHO
// reply (the host of a game to join, not pinged).
std::optional<HostQuestion> LobbySession::Private::hostQuestionFor(const ReceivedLine& line) const
{
    if (!line.parts)
        return std::nullopt;
    switch (line.command) {
    case LobbyCommand::Join:
        return HostQuestion{joinHost(line.text), line.parts->prefixNick != login.nick};
    case LobbyCommand::Notice:
        if (classifyNotice(line.parts->params) == NoticeKind::PossibleAnnouncement &&
            decodeAnnouncement(line.parts->params).has_value())
            return HostQuestion{announcerHost(line.text), true};
        return std::nullopt;
    case LobbyCommand::Who352:
        return HostQuestion{whoReplyHost(line.parts->params), false};
    default:
        return std::nullopt;
    }
}

void LobbySession::Private::factsSettled(HostFactsFetcher::Ticket ticket, const HostFacts& facts)
{
    if (lines.settle(ticket, facts))
        handleReadyLines();
}

void LobbySession::Private::handleReadyLines()
{
    // Lines that become ready while one is being handled (a receiver may wait in a nested
    // event loop) are picked up by the loop that is already running, after the current one.
    if (handling)
        return;
    handling = true;
    const auto done = qScopeGuard([this] { handling = false; });
    while (std::optional<LineQueue::Entry> entry = lines.takeReady())
        handle(entry->line, entry->facts);
}

void LobbySession::Private::handle(const ReceivedLine& line, const HostFacts& facts)
{
    if (line.cut)
        show(cutLineNotice(), ChatLineKind::Info);
    if (!line.parts)
        return;
    try {
        act(*line.parts, line.command, facts);
    } catch (const AppError& e) {
        reportProcessingError(e);
    }
}

void LobbySession::Private::reportProcessingError(const AppError& error)
{
    show(QStringLiteral("Error processing a reply from the Skelmar server: ") + error.description(), ChatLineKind::Error);
    q->sendReport(QStringLiteral("processing: ") + error.description() + QString::number(error.number()));
}

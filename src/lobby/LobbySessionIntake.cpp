// Received data: the socket's bytes cut into lines; the keep-alive answered at once; lines that
// name a host wait for its address (and ping) while every line behind them waits too, so what
// the session hands on keeps the order in which the server sent it.
#include "LobbySessionPrivate.h"

#include "common/AppError.h"
#include "games/GameNotices.h"
#include "lobby/LobbyReplies.h"

#include <QScopeGuard>
#include <QSslSocket>

namespace {
// Bytes taken from the socket at a time: the lines of one piece are cut before the next piece
// is read, so what waits in the reader stays small however much has arrived.
constexpr qint64 kReadPiece = 16 * 1024;
// How long one slice of received lines may keep the event loop waiting: a flood from the server
// must not freeze the window.
constexpr qint64 kSliceBudgetMs = 4;
// Lines waiting for a lookup are part of the queue: its ceiling keeps the open questions below
// the fetcher's own, which would otherwise let lines go on without their facts.
static_assert(LobbySession::QueueCeiling <= qsizetype(HostFactsFetcher::MaxOpenQuestions));
} // namespace

// Received lines are taken in and handed on in slices of a few milliseconds, with the event loop
// running between them, so the window keeps answering during a flood. Taking in goes first: a
// line is cut as soon as the queue has room, and the keep-alive is answered when it is cut, so
// it never waits for the lines ahead of it to be handed on. The queue has a ceiling: past it
// the socket is no longer read, and the server's bytes wait in the system's buffers (then in
// the server) until lines have gone out.
void LobbySession::Private::scheduleSlice()
{
    if (!sliceTimer->isActive())
        sliceTimer->start();
}

void LobbySession::Private::runSlice()
{
    QElapsedTimer budget;
    budget.start();
    try {
        drain(&budget);
    } catch (const AppError& e) {
        q->reportError(QStringLiteral("error during data arrival: %1 %2").arg(e.number()).arg(e.description()));
    }
    if (hasWorkNow())
        scheduleSlice();
    else
        showFailure(); // what ended the connection, now that everything before it is shown
}

void LobbySession::feedForTesting(const QByteArray& bytes)
{
    d->reader.append(bytes);
    // Fuzzers and benchmarks see the lines handled before this returns, as far as they can be.
    d->drain(nullptr);
    if (d->hasWorkNow())
        d->scheduleSlice();
}

void LobbySession::Private::drain(const QElapsedTimer* budget)
{
    const quint64 before = closes;
    bool handedOn = false;
    while (closes == before) {
        // A handler waiting in a nested event loop (a message box) holds the line being
        // handled: the lines behind it wait, though they may still be taken in.
        const bool canHandOn = !handling && lines.isFirstReady();
        const bool overBudget = budget && budget->hasExpired(kSliceBudgetMs);
        if (overBudget && (handedOn || !canHandOn))
            return; // at least one line per slice, so a slow machine still makes progress
        if (!overBudget && canTakeIn()) {
            if (!takeInOne())
                return;
        } else if (canHandOn) {
            handling = true;
            const auto done = qScopeGuard([this] { handling = false; });
            const std::optional<LineQueue::Entry> entry = lines.takeReady();
            handedOn = true;
            handle(entry->line, entry->facts);
        } else {
            return;
        }
    }
}

bool LobbySession::Private::canTakeIn() const
{
    return lines.size() < QueueCeiling && (reader.hasLine() || socket->bytesAvailable() > 0);
}

bool LobbySession::Private::hasWorkNow() const { return canTakeIn() || (!handling && lines.isFirstReady()); }

bool LobbySession::Private::takeInOne()
{
    if (reader.hasLine()) {
        LineReader::Line cut = reader.takeLine();
        admit(readReceivedLine(std::move(cut.text), cut.cut));
        return true;
    }
    const QByteArray piece = socket->read(kReadPiece);
    reader.append(piece);
    return !piece.isEmpty();
}

void LobbySession::Private::admit(ReceivedLine line)
{
    // The keep-alive cannot wait for its turn: lines ahead of it may wait for slow lookups,
    // and the server drops a client that does not answer in time.
    if (const std::optional<QString> pong = keepAliveReply(line)) {
        // Lines still read after the server closed the connection need no answer.
        if (linkUp())
            q->send(*pong);
    } else if (line.command == LobbyCommand::Error) {
        // Said just before the server closes: the close is reported with it, whatever lines
        // still wait in front of this one.
        serverReason = serverClosingReason(line);
    }
    if (!line.cut && (!line.parts || line.command == LobbyCommand::Ping))
        return; // nothing else is done with these
    if (isOwnPingAnswer(line))
        return; // the answer to our own dead-link PING is nobody else's business
    try {
        if (const std::optional<HostQuestion> question = hostQuestionFor(line)) {
            const LineQueue::Ticket ticket = lines.pushWaiting(std::move(line));
            fetcher->fetch(ticket, *question);
            return;
        }
    } catch (const AppError& e) {
        q->reportProcessingError(e);
        return;
    }
    lines.pushReady(std::move(line));
}

bool LobbySession::Private::isOwnPingAnswer(const ReceivedLine& line) const
{
    return !ownPingToken.isEmpty() && line.parts && line.parts->command.compare(QLatin1String("PONG"), Qt::CaseInsensitive) == 0 &&
           line.parts->params.endsWith(ownPingToken);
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
        if (line.gameNotice->game)
            return HostQuestion{announcerHost(line.text), true};
        return std::nullopt;
    case LobbyCommand::Who352:
        if (line.who)
            return HostQuestion{line.who->host, false};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void LobbySession::Private::factsSettled(HostFactsFetcher::Ticket ticket, const HostFacts& facts)
{
    if (lines.settle(ticket, facts))
        scheduleSlice();
}

void LobbySession::Private::handle(const ReceivedLine& line, const HostFacts& facts)
{
    if (line.cut)
        tell({SessionEvent::Kind::LineCut});
    if (!line.parts)
        return;
    try {
        act(line, facts);
    } catch (const AppError& e) {
        q->reportProcessingError(e);
    }
}

void LobbySession::reportProcessingError(const AppError& error)
{
    d->tell({SessionEvent::Kind::HandlerFailed, error.description()});
    sendReport(QStringLiteral("processing: ") + error.description() + QString::number(error.number()));
}

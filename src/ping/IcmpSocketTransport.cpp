#include "IcmpSocketTransport.h"

#include "IcmpEchoRequest.h"
#include "IcmpPingRules.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QScopedValueRollback>

#include <algorithm>

#include <chrono>

namespace {
constexpr qint64 kNsPerMs = 1'000'000;
// Datagrams read per wake-up; the notifier fires again while more are waiting, so a flood of
// other hosts' replies on a raw socket cannot hold the event loop.
constexpr int kMaxReadsPerWakeUp = 64;
// When a deadline comes, replies still waiting unread are read first, up to this many rounds.
constexpr int kMaxDrainRounds = 16;
// Sequence numbers are 16 bits; every request under way needs its own.
constexpr size_t kMaxRequestsUnderWay = 60000;

QAtomicInteger<quint16> transportsMade;

qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

IcmpSocketTransport::IcmpSocketTransport(OpenSocket open, QObject* parent)
    : QObject(parent)
    , open_(std::move(open))
    , deadlineTimer_(this)
    // A raw socket sees every process's echo replies: the identifier tells ours apart, also
    // from those of another transport in this process.
    , identifier_(quint16(QCoreApplication::applicationPid() + 0x9E37 * transportsMade.fetchAndAddRelaxed(1)))
    // Not from zero: a new transport should not repeat the sequence numbers of the last one.
    , lastSequence_(quint16(QRandomGenerator::global()->bounded(0x10000)))
{
    deadlineTimer_.setSingleShot(true);
    // A coarse timer may fire up to 5% early or late; the time-out is part of the result.
    deadlineTimer_.setTimerType(Qt::PreciseTimer);
    connect(&deadlineTimer_, &QTimer::timeout, this, [this] { serveDeadlines(); });
}

IcmpSocketTransport::~IcmpSocketTransport() = default;

void IcmpSocketTransport::setAnswered(Answered answered)
{
    answered_ = std::move(answered);
}

IcmpEchoTransport::SendResult IcmpSocketTransport::send(quint32 address, QString* whyNot)
{
    if (sequenceOf_.count(address) || bySequence_.size() >= kMaxRequestsUnderWay)
        return SendResult::NotSent;
    if (!socket_) {
        socket_ = open_ ? open_(whyNot) : nullptr;
        if (!socket_)
            return SendResult::Unavailable;
        socket_->setReadable([this] { readWaitingReplies(); });
    }
    const quint16 sequence = unusedSequence();
    const qint64 sentSteadyNs = steadyNowNs();
    const std::optional<qint64> sentWallNs = socket_->send(address, identifier_, sequence);
    if (!sentWallNs) {
        closeIfIdle();
        return SendResult::NotSent;
    }
    const Echo echo{address, *sentWallNs, sentSteadyNs, sentSteadyNs + kEchoTimeoutMs * kNsPerMs};
    bySequence_.emplace(sequence, echo);
    sequenceOf_.emplace(address, sequence);
    deadlines_.emplace(echo.deadlineSteadyNs, sequence);
    armDeadlineTimer();
    return SendResult::Sent;
}

void IcmpSocketTransport::abandon(quint32 address)
{
    const auto found = sequenceOf_.find(address);
    if (found == sequenceOf_.end())
        return;
    const auto request = bySequence_.find(found->second);
    if (request != bySequence_.end())
        deadlines_.erase({request->second.deadlineSteadyNs, request->first});
    bySequence_.erase(found->second);
    sequenceOf_.erase(found);
    closeIfIdle();
}

void IcmpSocketTransport::readWaitingReplies()
{
    if (!socket_)
        return;
    // This runs inside the socket's own notifier: the socket must outlive the call.
    const QScopedValueRollback inside(insideSocketCall_, true);
    std::vector<IcmpEchoReplyRecord> replies;
    socket_->read(kMaxReadsPerWakeUp, replies);
    for (const IcmpEchoReplyRecord& reply : replies)
        take(reply);
    closeIfIdle();
}

void IcmpSocketTransport::serveDeadlines()
{
    // A reply may have been waiting unread while the event loop was busy: its receive stamp,
    // not the time it is read, says whether it came in time.
    if (socket_) {
        std::vector<IcmpEchoReplyRecord> replies;
        for (int round = 0; round < kMaxDrainRounds && socket_->read(kMaxReadsPerWakeUp, replies); ++round) {
        }
        for (const IcmpEchoReplyRecord& reply : replies)
            take(reply);
    }
    const qint64 now = steadyNowNs();
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
        const auto request = bySequence_.find(deadlines_.begin()->second);
        if (request == bySequence_.end()) {
            deadlines_.erase(deadlines_.begin());
            continue;
        }
        end(request, std::nullopt);
    }
    armDeadlineTimer();
    closeIfIdle();
}

void IcmpSocketTransport::take(const IcmpEchoReplyRecord& reply)
{
    const auto request = bySequence_.find(reply.sequence);
    if (request == bySequence_.end() || request->second.address != reply.source)
        return;
    // A datagram socket's identifier is the kernel's choice and the kernel delivers only replies
    // that carry it; on a raw socket another process may be using the same sequence number.
    if (socket_ && socket_->kind() == IcmpEchoSocket::Kind::Raw && reply.identifier != identifier_)
        return;
    const Echo& echo = request->second;
    const qint64 roundTripMs = echoRoundTripMs(echo.sentWallNs, reply.receivedWallNs, steadyNowNs() - echo.sentSteadyNs);
    end(request, roundTripMs < kEchoTimeoutMs ? std::optional(roundTripMs) : std::nullopt);
}

void IcmpSocketTransport::end(Requests::iterator request, std::optional<qint64> roundTripMs)
{
    const quint32 address = request->second.address;
    deadlines_.erase({request->second.deadlineSteadyNs, request->first});
    sequenceOf_.erase(address);
    bySequence_.erase(request);
    // The engine may send the next request from here; everything above is settled first.
    if (answered_)
        answered_(address, roundTripMs);
}

void IcmpSocketTransport::armDeadlineTimer()
{
    if (deadlines_.empty()) {
        deadlineTimer_.stop();
        return;
    }
    const qint64 earliest = deadlines_.begin()->first;
    // Requests are sent in time order, so a later one never needs the timer sooner; one that
    // fires for a request already answered finds nothing due and sets the next deadline.
    if (deadlineTimer_.isActive() && armedFor_ <= earliest)
        return;
    const qint64 waitNs = std::max<qint64>(earliest - steadyNowNs(), 0);
    deadlineTimer_.start(int((waitNs + kNsPerMs - 1) / kNsPerMs));
    armedFor_ = earliest;
}

void IcmpSocketTransport::closeIfIdle()
{
    if (!socket_ || !bySequence_.empty())
        return;
    if (insideSocketCall_) {
        // Destroying the socket from inside its own notifier's signal would pull the notifier
        // out from under Qt; close it once control is back in the event loop.
        if (!closeQueued_) {
            closeQueued_ = true;
            QMetaObject::invokeMethod(this, [this] {
                closeQueued_ = false;
                closeIfIdle();
            }, Qt::QueuedConnection);
        }
        return;
    }
    deadlineTimer_.stop();
    socket_.reset();
}

quint16 IcmpSocketTransport::unusedSequence()
{
    do {
        ++lastSequence_;
    } while (bySequence_.count(lastSequence_));
    return lastSequence_;
}

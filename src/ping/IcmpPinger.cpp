/*
 * Coalesces pings by address and limits how many are out at once. measure checks the address text,
 * reuses a recent answer, or joins or creates the single pending entry for that address. New
 * entries queue in waitingToSend_, and sendWhatFits hands them to the transport until maxUnderWay
 * are under way. The transport reports back through answered, which caches the result, hands it to
 * every waiter and frees the slot. Results always go through the event loop, and a destroyed
 * context drops its waiters.
 */
#include "IcmpPinger.h"

#include "IcmpPingRules.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {
qint64 steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

IcmpPinger::IcmpPinger(std::unique_ptr<IcmpEchoTransport> transport, Notice notice, Tuning tuning, SteadyClock clock,
                       QObject* parent)
    : QObject(parent)
    , transport_(std::move(transport))
    , notice_(std::move(notice))
    , tuning_(tuning)
    , clock_(clock ? std::move(clock) : SteadyClock(steadyNowMs))
{
    // At least one, otherwise the send loop would never run and every request would wait forever.
    tuning_.maxUnderWay = std::max(1, tuning_.maxUnderWay);
    if (transport_)
        transport_->setAnswered([this](quint32 address, std::optional<qint64> roundTripMs) { answered(address, roundTripMs); });
}

IcmpPinger::~IcmpPinger()
{
    // The transport's callback captures this, so it is cleared before the pinger goes away.
    if (transport_)
        transport_->setAnswered({});
}

void IcmpPinger::ping(const QString& address, QObject* context, Done done)
{
    if (!done)
        return;
    measure(address, context, [done = std::move(done)](std::optional<qint64> roundTripMs) { done(pingMsForRoundTrip(roundTripMs)); });
}

void IcmpPinger::measure(const QString& address, QObject* context, Measured measured)
{
    if (!measured)
        return;
    // The context goes in twice: once as the key contextGone matches, and once as alive, which
    // deliver tests before it posts.
    Waiter waiter{context, context, std::move(measured)};
    const std::optional<quint32> target = icmpTargetAddress(address);
    if (!target || !transport_) {
        deliver(std::move(waiter), std::nullopt);
        return;
    }
    // The cache also holds timed-out requests' missing answers, so an unanswering host is not
    // asked again until reuseForMs has passed.
    if (const Answer* recent = recentAnswer(*target)) {
        deliver(std::move(waiter), recent->roundTripMs);
        return;
    }
    watch(context);
    auto [pending, isNew] = pending_.try_emplace(*target);
    pending->second.waiters.push_back(std::move(waiter));
    if (!isNew)
        return; // the request already under way (or waiting its turn) answers this one too
    // The ticket tells this entry's queue item apart from a stale one. If contextGone dropped an
    // earlier unsent entry for this address, that entry's item is still queued, and sendWhatFits
    // skips it because its ticket differs.
    pending->second.ticket = ++lastTicket_;
    waitingToSend_.emplace_back(*target, pending->second.ticket);
    sendWhatFits();
}

const IcmpPinger::Answer* IcmpPinger::recentAnswer(quint32 address)
{
    const qint64 now = clock_();
    // answerOrder_ is in time order, so expired items come off the front. The map entry is erased
    // only when its time matches, because a newer answer replaces it and has its own later item.
    // Example: with reuseForMs 5000 and answers at 1000 and 4000, the item expiring at 6000 leaves
    // the map entry standing.
    while (!answerOrder_.empty() && now - answerOrder_.front().first >= tuning_.reuseForMs) {
        const auto [when, stale] = answerOrder_.front();
        answerOrder_.pop_front();
        const auto answer = answers_.find(stale);
        if (answer != answers_.end() && answer->second.atMs == when)
            answers_.erase(answer);
    }
    const auto answer = answers_.find(address);
    if (answer == answers_.end() || now - answer->second.atMs >= tuning_.reuseForMs)
        return nullptr;
    return &answer->second;
}

void IcmpPinger::remember(quint32 address, std::optional<qint64> roundTripMs)
{
    // A reuse time of 0 or less turns caching off.
    if (tuning_.reuseForMs <= 0)
        return;
    const qint64 now = clock_();
    answers_[address] = Answer{roundTripMs, now};
    answerOrder_.emplace_back(now, address);
}

void IcmpPinger::sendWhatFits()
{
    while (underWay_ < tuning_.maxUnderWay && !waitingToSend_.empty()) {
        const auto [address, ticket] = waitingToSend_.front();
        waitingToSend_.pop_front();
        const auto pending = pending_.find(address);
        if (pending == pending_.end() || pending->second.ticket != ticket || pending->second.sent)
            continue; // everybody who waited for it has gone
        QString whyNot;
        switch (transport_->send(address, &whyNot)) {
        case IcmpEchoTransport::SendResult::Sent:
            pending->second.sent = true;
            ++underWay_;
            break;
        case IcmpEchoTransport::SendResult::NotSent:
            // Not remembered: the cause (no route, a full buffer) may be gone by the next ping.
            finish(address, std::nullopt);
            break;
        case IcmpEchoTransport::SendResult::Unavailable:
            sayOnce(whyNot);
            finish(address, std::nullopt);
            break;
        }
    }
}

void IcmpPinger::answered(quint32 address, std::optional<qint64> roundTripMs)
{
    const auto pending = pending_.find(address);
    // An answer for an address that is no longer pending, or was never sent, is ignored and leaves
    // underWay_ alone.
    if (pending == pending_.end() || !pending->second.sent)
        return;
    --underWay_;
    remember(address, roundTripMs);
    finish(address, roundTripMs);
    sendWhatFits();
}

void IcmpPinger::finish(quint32 address, std::optional<qint64> roundTripMs)
{
    // Extracted before delivery, so any later ping to this address starts a new request.
    auto node = pending_.extract(address);
    if (node.empty())
        return;
    for (Waiter& waiter : node.mapped().waiters)
        deliver(std::move(waiter), roundTripMs);
}

void IcmpPinger::deliver(Waiter waiter, std::optional<qint64> roundTripMs)
{
    // Always through the event loop: an answer must never arrive inside ping(), and a context
    // destroyed before its turn takes its posted answers with it.
    auto call = [measured = std::move(waiter.measured), roundTripMs] { measured(roundTripMs); };
    if (!waiter.context)
        QTimer::singleShot(0, std::move(call));
    else if (waiter.alive)
        QMetaObject::invokeMethod(waiter.context, std::move(call), Qt::QueuedConnection);
}

void IcmpPinger::watch(QObject* context)
{
    if (!context || watched_.contains(context))
        return;
    // A context is connected once and stays watched until it is destroyed, even after its pings
    // are answered.
    watched_.insert(context);
    connect(context, &QObject::destroyed, this, [this, context] { contextGone(context); });
}

void IcmpPinger::contextGone(QObject* context)
{
    watched_.remove(context);
    std::vector<quint32> deserted;
    for (auto& [address, pending] : pending_) {
        std::erase_if(pending.waiters, [context](const Waiter& waiter) { return waiter.context == context; });
        if (pending.waiters.empty())
            deserted.push_back(address);
    }
    // A request nobody waits for any more gives its place to the next one.
    for (const quint32 address : deserted) {
        const auto node = pending_.extract(address);
        // Only a sent request held a slot; an unsent one just leaves its queue item behind, and
        // sendWhatFits skips that item.
        if (node.mapped().sent) {
            --underWay_;
            transport_->abandon(address);
        }
    }
    if (!deserted.empty())
        sendWhatFits();
}

void IcmpPinger::sayOnce(const QString& whyNot)
{
    // Every later ping would fail for the same reason: say it once, not once per host.
    if (noticeGiven_)
        return;
    noticeGiven_ = true;
    if (notice_)
        notice_(whyNot);
}

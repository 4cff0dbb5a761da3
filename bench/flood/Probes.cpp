/*
 * Measures what the benchmark watches: this process's resident memory from the proc status file,
 * the longest event-loop stall seen by a 5 ms timer, and ping outcomes, by wrapping the program's
 * ICMP ping engine with counters.
 */
#include "Probes.h"

#include "ping/IcmpEchoTransport.h"
#include "ping/IcmpPingRules.h"
#include "ping/IcmpPinger.h"

#include <QFile>

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

namespace {
constexpr int kProbeIntervalMs = 5;
}

StallProbe::StallProbe()
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kProbeIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        const qint64 now = clock_.nsecsElapsed();
        // A tick that comes 12 ms after the last one, when it was due after 5 ms, records a 7 ms
        // stall. An early tick gives a negative value, which cannot lower the maximum below its
        // starting 0.
        longestNs_ = std::max(longestNs_, now - lastNs_ - kProbeIntervalMs * 1000000LL);
        lastNs_ = now;
    });
}

void StallProbe::restart()
{
    longestNs_ = 0;
    clock_.start();
    // lastNs_ = 0 matches the freshly started clock, so the first tick is measured from restart().
    lastNs_ = 0;
    timer_.start();
}

CountingPings::CountingPings()
    : engine_(std::make_unique<IcmpPinger>(makeSystemIcmpEchoTransport(), [this](const QString& text) { notices << text; }))
{
}

CountingPings::~CountingPings() = default;

void CountingPings::ping(const QString& address, QObject* context, Done done)
{
    // asked is counted before the engine is called, so asked minus answered is the number of pings
    // still in flight.
    ++asked;
    engine_->measure(address, context, [this, done = std::move(done)](std::optional<qint64> roundTripMs) {
        ++answered;
        if (roundTripMs)
            ++measured;
        done(pingMsForRoundTrip(roundTripMs));
    });
}

#include "PingService.h"

#include "IcmpEchoRequest.h"
#include "IcmpPingRules.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <atomic>

namespace {
// Runs `call` on the caller's thread once control is back in its event loop, and not at all
// if `context` is destroyed first: a result must never arrive in the middle of ping().
void callLater(QObject* context, std::function<void()> call)
{
    if (context)
        QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
    else
        QTimer::singleShot(0, std::move(call));
}

class SystemPingService final : public PingService {
public:
    void ping(const QString& address, QObject* context, Done done) override
    {
        if (!done)
            return;
        const std::optional<quint32> target = icmpTargetAddress(address);
        if (!target) {
            callLater(context, [done] { done(QStringLiteral("-")); });
            return;
        }
        QString whyNot;
        const bool started = startIcmpEcho(
            *target, context, [done](std::optional<qint64> roundTripMs) { done(pingTextForRoundTrip(roundTripMs)); },
            &whyNot);
        if (started)
            return;
        // Every later ping would fail for the same reason: say it once, not once per host.
        if (!noticeGiven_.exchange(true))
            PingService::notice(whyNot);
        callLater(context, [done] { done(QStringLiteral("-")); });
    }

private:
    std::atomic_bool noticeGiven_{false};
};

QMutex sinkMutex;
std::function<void(const QString&)> noticeSink;
std::atomic<PingService*> installedService{nullptr};
} // namespace

void PingService::setNoticeSink(std::function<void(const QString&)> sink)
{
    QMutexLocker lock(&sinkMutex);
    noticeSink = std::move(sink);
}

void PingService::notice(const QString& text)
{
    std::function<void(const QString&)> sink;
    {
        QMutexLocker lock(&sinkMutex);
        sink = noticeSink;
    }
    // Before the window has set its sink the notice would be lost; the log keeps it then.
    if (sink)
        sink(text);
    else
        qWarning().noquote() << text;
}

PingService& PingService::current()
{
    if (PingService* installed = installedService.load())
        return *installed;
    static SystemPingService system;
    return system;
}

void PingService::install(PingService* service)
{
    installedService.store(service);
}

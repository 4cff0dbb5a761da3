#include "PingService.h"

#include "IcmpPinger.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {
// The real service: one ICMP engine for each thread that pings, since its socket and timer
// belong to that thread's event loop.
class SystemPingService final : public PingService {
public:
    void ping(const QString& address, QObject* context, Done done) override
    {
        thread_local IcmpPinger pinger(makeSystemIcmpEchoTransport(), [](const QString& text) { PingService::notice(text); });
        pinger.ping(address, context, std::move(done));
    }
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

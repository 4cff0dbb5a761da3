/*
 * Hands each ping to one IcmpPinger made on first use, whose one-time notices go to the sink or,
 * without one, the log.
 */
#include "PingService.h"

#include "IcmpEchoTransport.h"
#include "IcmpPinger.h"

#include <QDebug>

SystemPingService::SystemPingService() = default;
SystemPingService::~SystemPingService() = default;

void SystemPingService::setNoticeSink(NoticeSink sink) { noticeSink_ = std::move(sink); }

void SystemPingService::notice(const QString& text)
{
    if (noticeSink_)
        noticeSink_(text);
    else
        qWarning().noquote() << text;
}

void SystemPingService::ping(const QString& address, QObject* context, Done done)
{
    // A ping without a callback is dropped before any pinger or socket is made.
    if (!done)
        return;
    if (!pinger_)
        pinger_ = std::make_unique<IcmpPinger>(makeSystemIcmpEchoTransport(), [this](const QString& text) { notice(text); });
    pinger_->ping(address, context, std::move(done));
}

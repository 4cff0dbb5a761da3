/*
 * Checks the address, starts one ICMP echo and turns its round trip into text. Each path that
 * cannot ping answers "-" through callLater instead of calling done directly.
 */
#include "PingService.h"

#include "IcmpEchoRequest.h"
#include "IcmpPingRules.h"
#include "common/CallLater.h"

#include <QDebug>

void SystemPingService::setNoticeSink(NoticeSink sink) { noticeSink_ = std::move(sink); }

void SystemPingService::notice(const QString& text)
{
    // Without a sink, the notice goes to the warning log.
    if (noticeSink_)
        noticeSink_(text);
    else
        qWarning().noquote() << text;
}

void SystemPingService::ping(const QString& address, QObject* context, Done done)
{
    if (!done)
        return;
    const std::optional<quint32> target = icmpTargetAddress(address);
    // An unusable address sends nothing but still answers, so the caller's done runs exactly once.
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
        notice(whyNot);
    callLater(context, [done] { done(QStringLiteral("-")); });
}

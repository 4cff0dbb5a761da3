/*
 * Gives each echo request its own owner object, kept per address; a report reaches the answered
 * callback only while its owner is still the one on record.
 */
#include "IcmpRequestTransport.h"

#include "IcmpEchoRequest.h"

IcmpRequestTransport::~IcmpRequestTransport()
{
    answered_ = nullptr;
    owners_.clear();
}

void IcmpRequestTransport::setAnswered(Answered answered)
{
    answered_ = std::move(answered);
}

IcmpEchoTransport::SendResult IcmpRequestTransport::send(quint32 address, QString* whyNot)
{
    // One request per address: a second is refused until the first reports or is abandoned.
    if (owners_.count(address))
        return SendResult::NotSent;
    auto owner = std::make_unique<QObject>();
    QObject* const ownerOfThis = owner.get();
    // The request leaves its owner before it reports, so the owner can go in the report.
    const bool started = startIcmpEcho(address, ownerOfThis, [this, address, ownerOfThis](std::optional<qint64> roundTripMs) {
        const auto found = owners_.find(address);
        // A stale report from an abandoned request, whose address was sent again, is dropped here.
        if (found == owners_.end() || found->second.get() != ownerOfThis)
            return;
        owners_.erase(found);
        if (answered_)
            answered_(address, roundTripMs);
    }, whyNot);
    if (!started)
        return SendResult::Unavailable;
    owners_.emplace(address, std::move(owner));
    return SendResult::Sent;
}

void IcmpRequestTransport::abandon(quint32 address)
{
    owners_.erase(address);
}

/*
 * finish reports at most once, giving back the handle and leaving the owner before the callback
 * runs.
 */
#include "IcmpEchoRequest.h"

IcmpEchoRequest::IcmpEchoRequest(QObject* owner, Finished finished)
    : QObject(owner)
    , finished_(std::move(finished))
{
}

void IcmpEchoRequest::finish(std::optional<qint64> roundTripMs)
{
    if (reported_)
        return;
    reported_ = true;
    release();
    setParent(nullptr);
    deleteLater();
    const Finished finished = std::move(finished_);
    if (finished)
        finished(roundTripMs);
}

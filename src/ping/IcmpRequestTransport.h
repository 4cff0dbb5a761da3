#pragma once
#include "IcmpEchoTransport.h"

#include <QObject>

#include <unordered_map>

// Echo requests through the operating system's one-request-at-a-time facility (startIcmpEcho):
// each request waits on its own, and abandoning it ends it at once. This is the shape of the
// Windows ICMP helper, which waits for one answer per call.
class IcmpRequestTransport final : public IcmpEchoTransport {
public:
    IcmpRequestTransport() = default;
    ~IcmpRequestTransport() override;
    IcmpRequestTransport(const IcmpRequestTransport&) = delete;
    IcmpRequestTransport& operator=(const IcmpRequestTransport&) = delete;

    void setAnswered(Answered answered) override;
    SendResult send(quint32 address, QString* whyNot) override;
    void abandon(quint32 address) override;

private:
    Answered answered_;
    // The owner of each request under way: destroying it ends the request without a report.
    std::unordered_map<quint32, std::unique_ptr<QObject>> owners_;
};

#pragma once
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// The part of pinging that talks to the operating system: sends one echo request to an address
// and later reports its answer. The engine above it (IcmpPinger) decides what is sent and when,
// and never has two requests to one address under way at once.
class IcmpEchoTransport {
public:
    enum class SendResult {
        Sent,        // the outcome is reported through Answered later, never inside send()
        NotSent,     // this one request could not go out (no route, no buffer space); no report follows
        Unavailable, // this computer cannot send echo requests at all; `whyNot` says why and what to do
    };
    // The round trip in whole milliseconds, or nothing when no usable answer came in time.
    using Answered = std::function<void(quint32 address, std::optional<qint64> roundTripMs)>;

    virtual ~IcmpEchoTransport() = default;
    virtual void setAnswered(Answered answered) = 0;
    // `address` in host byte order.
    virtual SendResult send(quint32 address, QString* whyNot) = 0;
    // Nobody waits for the request to `address` any more: it ends without a report.
    virtual void abandon(quint32 address) = 0;
};

// This operating system's way of sending echo requests (one ICMP socket for all of them on
// Linux, the ICMP helper on Windows). It lives on the calling thread.
std::unique_ptr<IcmpEchoTransport> makeSystemIcmpEchoTransport();

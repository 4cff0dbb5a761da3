#pragma once
#include <QObject>
#include <QString>
#include <functional>

// Measures the round trip to a host with one ICMP echo request ("hello", 1000 ms time-out)
// without blocking the window: the answer comes back later on the caller's event loop.
class PingService {
public:
    // The round trip in whole milliseconds as decimal text, or "-" when there was no usable
    // answer (no usable address, no answer within 1000 ms, an error reply, 0 ms).
    using Done = std::function<void(const QString& pingText)>;

    virtual ~PingService() = default;
    // Starts one echo request to a dotted IPv4 address. `done` runs exactly once, on the thread
    // that called ping(), unless `context` is destroyed first.
    virtual void ping(const QString& address, QObject* context, Done done) = 0;

    // Where the service says, once, why it cannot ping at all (for the chat view).
    static void setNoticeSink(std::function<void(const QString&)> sink);
    static void notice(const QString& text);

    static PingService& current();
    static void install(PingService* service); // not owned; nullptr restores the real one
};

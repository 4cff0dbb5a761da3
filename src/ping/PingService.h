#pragma once
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class IcmpPinger;

// Measures the round trip to a host with one ICMP echo request ("hello", 1000 ms time-out)
// without blocking the caller: the answer comes back later on the caller's event loop.
class PingService {
public:
    // The round trip in whole milliseconds, or nothing when there was no usable answer (no
    // usable address, no answer within 1000 ms, an error reply, 0 ms, or the value the Windows
    // echo call leaves behind for a failed request). Always above 0 when there is one.
    using Done = std::function<void(std::optional<int> pingMs)>;

    virtual ~PingService() = default;
    // Starts one echo request to a dotted IPv4 address. `done` runs exactly once, on the thread
    // that called ping(), unless `context` is destroyed first.
    virtual void ping(const QString& address, QObject* context, Done done) = 0;
};

// The system's own echo: an unprivileged ICMP datagram socket where the system allows one, a
// raw socket otherwise (IcmpSendEcho on Windows). A lobby pings many hosts at once, so the
// pings go through one engine per service (IcmpPinger): one socket for all of them, one echo
// per address under way, recent answers given again. Use it from one thread.
class SystemPingService final : public PingService {
public:
    using NoticeSink = std::function<void(const QString& text)>;

    SystemPingService();
    ~SystemPingService() override;

    // Where the service says, once, why it cannot ping at all (for the chat view); without a
    // sink the notice goes to the log.
    void setNoticeSink(NoticeSink sink);

    void ping(const QString& address, QObject* context, Done done) override;

private:
    void notice(const QString& text);

    NoticeSink noticeSink_;
    std::unique_ptr<IcmpPinger> pinger_; // made with the first ping, on the thread that pings
};

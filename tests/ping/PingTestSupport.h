#pragma once
#include "ping/PingService.h"
#include "support/WithoutCapabilities.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>

namespace pingtest {

struct Outcome {
    bool answered = false;
    std::optional<int> pingMs;
    qint64 elapsedMs = -1;
};

// One ping through the real service, waited for on the event loop (bounded).
inline Outcome pingAndWait(PingService& service, const QString& address, int limitMs = 5000)
{
    QObject context;
    Outcome out;
    QElapsedTimer clock;
    clock.start();
    service.ping(address, &context, [&](std::optional<int> pingMs) {
        out.answered = true;
        out.pingMs = pingMs;
        out.elapsedMs = clock.elapsed();
    });
    // The caller checks `answered`; a wait that runs out leaves it false.
    static_cast<void>(QTest::qWaitFor([&] { return out.answered; }, limitMs));
    return out;
}

// What every ping may answer: no answer, or whole milliseconds above 0.
inline bool isPing(std::optional<int> pingMs) { return !pingMs || *pingMs > 0; }

// Open descriptors of this process: a ping that sends anything holds a socket while it waits.
inline int openDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Raw ICMP sockets are refused to this thread, as they are to an ordinary user (the service
// opens its sockets on the calling thread).
class WithoutRawSockets : public WithoutCapabilities {
public:
    WithoutRawSockets() : WithoutCapabilities({CAP_NET_RAW}) {}
};

// Whether this thread may open an ICMP socket of the type (SOCK_DGRAM or SOCK_RAW) right now.
inline bool icmpSocketOpens(int type)
{
    const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

} // namespace pingtest

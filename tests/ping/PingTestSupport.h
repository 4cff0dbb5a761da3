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

namespace pingtest {

struct Outcome {
    bool answered = false;
    QString text;
    qint64 elapsedMs = -1;
};

// One ping through the real service, waited for on the event loop (bounded).
inline Outcome pingAndWait(PingService& service, const QString& address, int limitMs = 5000)
{
    QObject context;
    Outcome out;
    QElapsedTimer clock;
    clock.start();
    service.ping(address, &context, [&](const QString& text) {
        out.answered = true;
        out.text = text;
        out.elapsedMs = clock.elapsed();
    });
    // The caller checks `answered`; a wait that runs out leaves it false.
    static_cast<void>(QTest::qWaitFor([&] { return out.answered; }, limitMs));
    return out;
}

// What every ping may answer: whole milliseconds or "-".
inline bool isPingText(const QString& text)
{
    if (text == QLatin1String("-"))
        return true;
    bool ok = false;
    return !text.isEmpty() && text.toUInt(&ok) > 0 && ok && !text.startsWith(QLatin1Char('0'));
}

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

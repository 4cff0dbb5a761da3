#pragma once
// What the two lobby harnesses share: pings that answer at once, one timed phase of a flood,
// and its line in the output.
#include "ping/PingService.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <cstdio>
#include <functional>

namespace bench {

// Answers every ping through the event loop, as the real service does, with a fixed time.
class InstantPings : public PingService {
public:
    void ping(const QString&, QObject* context, Done done) override
    {
        QMetaObject::invokeMethod(context, [done] { done(42); }, Qt::QueuedConnection);
    }
};

// Sends the phase's bytes from the server side and turns the event loop until `finished`;
// the seconds it took, or -1 when it did not finish within 30 minutes.
inline double runPhase(QTcpSocket& server, const QByteArray& bytes, const std::function<bool()>& finished)
{
    QElapsedTimer clock;
    clock.start();
    server.write(bytes);
    while (!finished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (clock.elapsed() > 30 * 60 * 1000) {
            std::fprintf(stderr, "phase did not finish within 30 minutes\n");
            return -1;
        }
    }
    return clock.nsecsElapsed() / 1e9;
}

inline void report(const char* phase, int lines, double seconds)
{
    std::printf("%-28s %8d lines %9.3f s %12.0f lines/s\n", phase, lines, seconds, seconds > 0 ? lines / seconds : 0.0);
    std::fflush(stdout);
}

} // namespace bench

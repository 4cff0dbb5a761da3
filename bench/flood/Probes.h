#pragma once
#include "ping/PingService.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <QStringList>

#include <chrono>
#include <memory>

inline qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// This process's resident memory in KiB (VmRSS of /proc/self/status), -1 when unreadable.
qint64 residentKiB();

// How long the event loop of the thread it lives in was away: a timer every 5 ms notes how much
// later than due it fired; the longest lateness is the longest stall the window would show.
class StallProbe : public QObject {
public:
    StallProbe();
    void restart();
    void stop() { timer_.stop(); }
    double longestMs() const { return longestNs_ / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastNs_ = 0;
    qint64 longestNs_ = 0;
};

// The program's ping engine over the system's ICMP socket, counted: how many pings were asked
// for, how many were answered at all and how many with a round trip (a loopback host answers
// in 0 ms, which the list shows as "-" like no answer, so the text alone cannot tell).
class CountingPings : public PingService {
public:
    CountingPings();
    ~CountingPings() override;
    void ping(const QString& address, QObject* context, Done done) override;
    void reset() { asked = answered = measured = 0; }

    int asked = 0;
    int answered = 0;
    int measured = 0;
    QStringList notices;

private:
    std::unique_ptr<class IcmpPinger> engine_;
};

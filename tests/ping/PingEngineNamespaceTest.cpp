// The round trip shown is the network's, not the event loop's: pings to a namespace made here
// whose responder answers after 35 ms, while the pinging thread's event loop is kept busy.
// Nothing leaves this machine.
#include "PingTestSupport.h"
#include "ping/IcmpPinger.h"
#include "ping/IcmpPingRules.h"
#include "ping/linux/IcmpEchoSocketLinux.h"
#include "support/NetNamespace.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace pingtest;

namespace {
constexpr int kResponderDelayMs = 35;
// The busy loop holds the thread far longer than the slack a loaded machine needs, so a reply
// that waited for it shows up well past the bound.
constexpr int kBusyBlockMs = 100;
constexpr int kSlackMs = 25;

class PingEngineToNamespace : public ::testing::Test {
protected:
    void SetUp() override
    {
        createForTest(ns_);
    }

    QString host() const { return ns_.peerAddress(); }

    NetNamespace ns_;
    IcmpEchoResponder responder_{ns_}; // declared after the namespace: it stops first
};

// A window busy with heavy work: a timer that runs whenever the event loop is free and holds
// it for kBusyBlockMs each time. It sleeps rather than spins, to leave the CPU to the responder.
class BusyEventLoop {
public:
    BusyEventLoop()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            ++blocks_;
            std::this_thread::sleep_for(std::chrono::milliseconds(kBusyBlockMs));
        });
        timer_.start();
    }
    int blocks() const { return blocks_; }

private:
    QTimer timer_;
    int blocks_ = 0;
};

struct BusyPings {
    std::vector<std::optional<qint64>> roundTrips;
    std::vector<qint64> handledAfterMs; // from ping to answer, as the busy loop handed it over
    int blocks = 0;
    QStringList notices;
};

// Pings `host` one after another while the event loop is busy. Each ping asks anew (answers
// are not reused) so every one is a fresh measurement.
BusyPings pingWhileBusy(const QString& host, int pings)
{
    BusyPings out;
    IcmpPinger pinger(makeSystemIcmpEchoTransport(), [&out](const QString& text) { out.notices << text; },
                      IcmpPingerTuning{32, 0});
    BusyEventLoop busy;
    for (int i = 0; i < pings; ++i) {
        QObject context;
        bool answered = false;
        QElapsedTimer clock;
        clock.start();
        pinger.measure(host, &context, [&](std::optional<qint64> ms) {
            answered = true;
            out.roundTrips.push_back(ms);
            out.handledAfterMs.push_back(clock.elapsed());
        });
        if (!QTest::qWaitFor([&] { return answered; }, 5000))
            break;
    }
    out.blocks = busy.blocks();
    return out;
}

void expectTheNetworksTime(const BusyPings& out, int pings)
{
    ASSERT_EQ(out.roundTrips.size(), size_t(pings)) << out.notices.join(' ').toStdString();
    for (const std::optional<qint64>& ms : out.roundTrips) {
        ASSERT_TRUE(ms.has_value()) << "no answer; " << out.notices.join(' ').toStdString();
        EXPECT_GE(*ms, kResponderDelayMs - 2);
        EXPECT_LE(*ms, kResponderDelayMs + kSlackMs) << "the time the reply waited for the busy loop was counted";
        EXPECT_EQ(pingMsForRoundTrip(ms), std::optional<int>(int(*ms)));
    }
    // The premise: the loop really was busy, so answers were handed over late.
    EXPECT_GE(out.blocks, pings);
    EXPECT_GT(*std::max_element(out.handledAfterMs.begin(), out.handledAfterMs.end()), kResponderDelayMs + kSlackMs);
}
} // namespace

TEST_F(PingEngineToNamespace, RawSocketShowsTheNetworksTimeWhileTheLoopIsBusy)
{
    ASSERT_TRUE(responder_.start(kResponderDelayMs)) << responder_.why().toStdString();
    constexpr int kPings = 5;
    const BusyPings out = pingWhileBusy(host(), kPings);
    expectTheNetworksTime(out, kPings);
}

TEST_F(PingEngineToNamespace, DatagramSocketShowsTheNetworksTimeWhileTheLoopIsBusy)
{
    // Datagram ICMP sockets are refused on this machine; the namespace allows them, and the
    // ping is sent from inside it to its own address without raw-socket rights.
    ASSERT_TRUE(ns_.runInside({QStringLiteral("sysctl"), QStringLiteral("-qw"),
                               QStringLiteral("net.ipv4.ping_group_range=0 2147483647")}))
        << ns_.why().toStdString();
    ASSERT_TRUE(responder_.start(kResponderDelayMs)) << responder_.why().toStdString();

    constexpr int kPings = 5;
    BusyPings out;
    {
        InsideNetNamespace inside(ns_);
        ASSERT_TRUE(inside.entered()) << inside.why().toStdString();
        WithoutRawSockets withoutRaw;
        ASSERT_TRUE(withoutRaw.dropped());
        ASSERT_FALSE(icmpSocketOpens(SOCK_RAW));
        QString whyNot;
        const std::unique_ptr<IcmpEchoSocket> socket = openIcmpEchoSocket(&whyNot);
        ASSERT_TRUE(socket) << whyNot.toStdString();
        ASSERT_EQ(socket->kind(), IcmpEchoSocket::Kind::Datagram);
        out = pingWhileBusy(host(), kPings);
    }
    expectTheNetworksTime(out, kPings);
    EXPECT_TRUE(out.notices.isEmpty()) << out.notices.join(' ').toStdString();
}

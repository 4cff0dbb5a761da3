// The ping engine with this machine's real ICMP socket, against loopback addresses only.
#include "PingTestSupport.h"
#include "ping/IcmpPinger.h"
#include "ping/IcmpPingRules.h"
#include "ping/IcmpRequestTransport.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace pingtest;

namespace {
struct Measurement {
    bool answered = false;
    std::optional<qint64> roundTripMs;
};

// Waits at most 5 s. If no answer comes in that time, answered stays false and the caller's ASSERT
// reports it.
Measurement measureAndWait(IcmpPinger& pinger, const QString& address)
{
    // The context only has to outlive the wait; it is destroyed when the function returns.
    QObject context;
    Measurement out;
    pinger.measure(address, &context, [&out](std::optional<qint64> ms) {
        out.answered = true;
        out.roundTripMs = ms;
    });
    static_cast<void>(QTest::qWaitFor([&] { return out.answered; }, 5000));
    return out;
}

// Lowers this process's soft limit of open files for the object's lifetime, as a desktop
// session's default of 1024 would.
class OpenFilesLimit {
public:
    explicit OpenFilesLimit(rlim_t limit)
    {
        // If the limit can't be read, nothing is changed and applied() reports false.
        if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0)
            return;
        rlimit lowered = saved_;
        // The soft limit can't be set above the hard one, so the requested value is capped at it.
        lowered.rlim_cur = std::min<rlim_t>(limit, saved_.rlim_max);
        applied_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~OpenFilesLimit()
    {
        // Restores only what this object changed, so a failed lowering leaves the process limit
        // alone.
        if (applied_)
            ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    // A copy would restore the saved limit a second time from its own destructor.
    OpenFilesLimit(const OpenFilesLimit&) = delete;
    OpenFilesLimit& operator=(const OpenFilesLimit&) = delete;
    bool applied() const { return applied_; }

private:
    rlimit saved_{};
    bool applied_ = false;
};

std::unique_ptr<IcmpPinger> systemPinger(QStringList& notices)
{
    // The notice sink holds a reference to notices, which must outlive the returned pinger.
    return std::make_unique<IcmpPinger>(makeSystemIcmpEchoTransport(), [&notices](const QString& text) { notices << text; });
}
} // namespace

TEST(PingEngineLoopback, ThisMachineAnswersWithinAMillisecondWhichShowsAsDash)
{
    QStringList notices;
    const auto pinger = systemPinger(notices);
    const Measurement out = measureAndWait(*pinger, QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(out.answered);
    ASSERT_TRUE(out.roundTripMs.has_value()) << "no answer from this machine itself: " << notices.join(' ').toStdString();
    // Taken from the kernel's stamps, the loopback round trip is some microseconds.
    EXPECT_GE(*out.roundTripMs, 0);
    // Taken from kernel stamps, a loopback round trip of microseconds floors to 0 ms, or at most
    // 1.
    EXPECT_LE(*out.roundTripMs, 1);
    // Per the rules test, 0 ms gives no ping (a dash) and 1 ms gives 1.
    EXPECT_EQ(pingMsForRoundTrip(out.roundTripMs), *out.roundTripMs == 0 ? std::nullopt : std::optional<int>(1));
}

TEST(PingEngineLoopback, TwoThousandHostsArePingedUnderTheDesktopsLimitOfOpenFiles)
{
    // 2000 hosts against 1024 open files: one descriptor per request would run out long before the
    // end.
    OpenFilesLimit limit(1024);
    ASSERT_TRUE(limit.applied());
    QStringList notices;
    const auto pinger = systemPinger(notices);
    QObject context;

    const int descriptorsBefore = openDescriptors();
    int mostDescriptors = descriptorsBefore;
    QTimer watch;
    watch.setInterval(1);
    // Samples the open descriptors every millisecond to catch the peak while requests are under
    // way.
    QObject::connect(&watch, &QTimer::timeout, [&] { mostDescriptors = std::max(mostDescriptors, openDescriptors()); });
    watch.start();

    constexpr int kHosts = 2000;
    int answered = 0;
    std::vector<QString> silent;
    for (int i = 0; i < kHosts; ++i) {
        // Every address of 127.0.0.0/8 is this machine; each one is a host of its own here.
        const QString host = QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250 + 1);
        // host is captured by value because the loop variable is gone when the answer comes.
        pinger->measure(host, &context, [&, host](std::optional<qint64> ms) {
            ++answered;
            if (!ms)
                silent.push_back(host);
        });
    }
    const bool allAnswered = QTest::qWaitFor([&] { return answered == kHosts; }, 120000);
    watch.stop();

    ASSERT_TRUE(allAnswered) << answered << " of " << kHosts << " answered";
    // The message is only built when the expectation fails, that is when silent has an element, so
    // front() has one to give.
    EXPECT_TRUE(silent.empty()) << silent.size() << " without an answer, the first " << silent.front().toStdString()
                                << "; " << notices.join(' ').toStdString();
    EXPECT_TRUE(notices.isEmpty()) << notices.join(' ').toStdString();
    // The one extra descriptor is the single shared socket.
    EXPECT_LE(mostDescriptors, descriptorsBefore + 1) << "one socket serves every request";
}

TEST(PingEngineLoopback, PerRequestTransportAnswersAndEndsAbandonedRequests)
{
    // The Windows ICMP helper's shape, here over one socket per request.
    QStringList notices;
    IcmpPinger pinger(std::make_unique<IcmpRequestTransport>(), [&notices](const QString& text) { notices << text; });
    const Measurement out = measureAndWait(pinger, QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(out.answered);
    EXPECT_TRUE(out.roundTripMs.has_value()) << notices.join(' ').toStdString();

    const int descriptorsBefore = openDescriptors();
    auto context = std::make_unique<QObject>();
    int answers = 0;
    pinger.measure(QStringLiteral("127.0.0.3"), context.get(), [&answers](std::optional<qint64>) { ++answers; });
    // This transport holds one descriptor for each request under way.
    EXPECT_EQ(openDescriptors(), descriptorsBefore + 1);
    // The caller's context goes away while its request is still pending.
    context.reset();
    EXPECT_EQ(openDescriptors(), descriptorsBefore) << "the abandoned request still holds its socket";
    // Any answer already posted would be handed out here; the count must stay 0.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(answers, 0);
}

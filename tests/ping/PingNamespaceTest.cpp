// Pings to a host with a known delay: a network namespace made here, whose only echo answers
// come from a responder that waits before it replies. Nothing leaves this machine.
#include "PingTestSupport.h"
#include "support/NetNamespace.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace pingtest;

namespace {
class PingToNamespace : public ::testing::Test {
protected:
    void SetUp() override
    {
        createForTest(ns_);
    }

    QString host() const { return ns_.peerAddress(); }

    NetNamespace ns_;
    IcmpEchoResponder responder_{ns_}; // declared after the namespace: it stops first
    SystemPingService pings;
};

// Counts its paint events; update() from a timer shows whether the window still repaints.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};
} // namespace

TEST_F(PingToNamespace, AnsweringHostGivesItsDelay)
{
    ASSERT_TRUE(responder_.start(35)) << responder_.why().toStdString();
    const Outcome answered = pingAndWait(pings, host());
    ASSERT_TRUE(answered.answered);
    ASSERT_TRUE(answered.pingMs.has_value());
    const int ms = *answered.pingMs;
    // The responder waits 35 ms; the band allows for a busy machine, not for a wrong clock.
    EXPECT_GE(ms, 33);
    EXPECT_LE(ms, 60);
}

// A host of its own (each namespace has its own address): an answer seconds old would be
// given again for the same host.
TEST_F(PingToNamespace, SilentHostGivesDashAfterItsTimeOut)
{
    const Outcome silent = pingAndWait(pings, host());
    ASSERT_TRUE(silent.answered);
    EXPECT_EQ(silent.pingMs, std::nullopt);
    // It waited for its whole time-out before giving up (and gave up in the end).
    EXPECT_GE(silent.elapsedMs, 990);
    EXPECT_LT(silent.elapsedMs, 5000);
}

TEST_F(PingToNamespace, DatagramSocketIsUsedWhereTheSystemAllowsIt)
{
    // Most desktops allow unprivileged ICMP datagram sockets; here only the namespace does.
    // The ping is sent from inside it to its own address, without raw-socket rights, so an
    // answer can only have come through a datagram socket.
    ASSERT_TRUE(ns_.runInside({QStringLiteral("sysctl"), QStringLiteral("-qw"),
                               QStringLiteral("net.ipv4.ping_group_range=0 2147483647")}))
        << ns_.why().toStdString();
    ASSERT_TRUE(responder_.start(35)) << responder_.why().toStdString();

    QStringList notices;
    pings.setNoticeSink([&notices](const QString& text) { notices << text; });
    Outcome answered;
    {
        InsideNetNamespace inside(ns_);
        ASSERT_TRUE(inside.entered()) << inside.why().toStdString();
        WithoutRawSockets withoutRaw;
        ASSERT_TRUE(withoutRaw.dropped());
        ASSERT_FALSE(icmpSocketOpens(SOCK_RAW));
        answered = pingAndWait(pings, host());
    }
    pings.setNoticeSink(nullptr);

    ASSERT_TRUE(answered.answered);
    ASSERT_TRUE(answered.pingMs.has_value());
    const int ms = *answered.pingMs;
    EXPECT_GE(ms, 33);
    EXPECT_LE(ms, 60);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char(' ')).toStdString();
}

TEST_F(PingToNamespace, EachPingTakesOnlyItsOwnReply)
{
    // With a raw socket every reply reaches every pending ping. The second ping starts 150 ms
    // after the first, so taking the first ping's reply would show about 150 instead of 300.
    ASSERT_TRUE(responder_.start(300)) << responder_.why().toStdString();
    QObject context;
    std::optional<int> first;
    std::optional<int> second;
    int heard = 0;
    pings.ping(host(), &context, [&](std::optional<int> pingMs) {
        first = pingMs;
        ++heard;
    });
    QTest::qWait(150);
    pings.ping(host(), &context, [&](std::optional<int> pingMs) {
        second = pingMs;
        ++heard;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard == 2; }, 5000));

    ASSERT_TRUE(first && second) << "no answer: " << first.value_or(-1) << " " << second.value_or(-1);
    EXPECT_GE(*first, 298);
    EXPECT_GE(*second, 298);
    EXPECT_LT(*second, 1000);
}

TEST_F(PingToNamespace, TwentySilentPingsLeaveTheWindowResponsive)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* input = new QLineEdit;
    auto* canvas = new PaintCounter;
    canvas->setMinimumSize(50, 50);
    layout->addWidget(input);
    layout->addWidget(canvas);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    input->setFocus();

    constexpr int kPings = 20;
    QObject context;
    std::vector<std::optional<int>> answers(kPings);
    int answered = 0;
    for (int i = 0; i < kPings; ++i) {
        pings.ping(host(), &context, [&, i](std::optional<int> pingMs) {
            answers[size_t(i)] = pingMs;
            ++answered;
        });
    }

    // While all twenty wait for their time-out: a timer keeps ticking and repainting, and
    // typing reaches the line edit.
    int ticksWhilePending = 0;
    const int paintsBefore = canvas->paints;
    int paintsWhilePending = 0;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (answered == 0) {
            ++ticksWhilePending;
            paintsWhilePending = canvas->paints - paintsBefore;
        }
        canvas->update();
    });
    ticker.start();
    int answeredWhenTyped = -1;
    QTimer::singleShot(300, &window, [&] {
        QTest::keyClicks(input, QStringLiteral("still here"));
        answeredWhenTyped = answered;
    });

    const bool allAnswered = QTest::qWaitFor([&] { return answered == kPings; }, 5000);
    ticker.stop();

    ASSERT_TRUE(allAnswered) << answered << " of " << kPings << " answered";
    for (const std::optional<int>& pingMs : answers)
        EXPECT_EQ(pingMs, std::nullopt);
    EXPECT_EQ(answeredWhenTyped, 0) << "typing did not happen while the pings were under way";
    EXPECT_EQ(input->text(), QStringLiteral("still here"));
    // Roughly fifty ticks fit in the second of waiting; a blocked loop would manage one.
    EXPECT_GE(ticksWhilePending, 10);
    EXPECT_GE(paintsWhilePending, 5);
}

// The ping service against this machine itself: addresses that must not be pinged, the
// loopback address, and what happens to requests whose caller goes away.
#include "PingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace pingtest;

TEST(PingService, UnusableAddressesAnswerDashWithoutSendingAnything)
{
    SystemPingService pings;
    const QString addresses[] = {
        QString(),
        QStringLiteral("localhost"),
        QStringLiteral("not an address"),
        QStringLiteral("0.0.0.0"),
        QStringLiteral("255.255.255.255"),
        QStringLiteral("127.0.0"),
        QStringLiteral("127.0.0.256"),
        QStringLiteral("127.0.0.1 "),
        QStringLiteral("::1"),
    };
    std::vector<std::vector<std::optional<int>>> answers(std::size(addresses));
    QObject context;

    const int descriptorsBefore = openDescriptors();
    for (size_t i = 0; i < std::size(addresses); ++i)
        pings.ping(addresses[i], &context, [&answers, i](std::optional<int> pingMs) { answers[i].push_back(pingMs); });
    // Nothing to send means no socket was ever opened.
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
    for (const std::vector<std::optional<int>>& a : answers)
        EXPECT_TRUE(a.empty()) << "answered inside ping(), before the caller got control back";

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(answers.begin(), answers.end(), [](const std::vector<std::optional<int>>& a) { return !a.empty(); }); }, 2000));
    QTest::qWait(50); // room for a second, wrong answer
    for (size_t i = 0; i < std::size(addresses); ++i)
        EXPECT_EQ(answers[i], std::vector<std::optional<int>>{std::nullopt}) << addresses[i].toStdString();
}

TEST(PingService, LoopbackAnswersAndGivesItsSocketBack)
{
    SystemPingService pings;
    const int descriptorsBefore = openDescriptors();
    const Outcome out = pingAndWait(pings, QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(out.answered);
    // The kernel answers in well under a millisecond, which counts as no answer; a loaded
    // machine may take a little longer. Either is a good answer.
    EXPECT_TRUE(isPing(out.pingMs)) << out.pingMs.value_or(-1);
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

TEST(PingService, DestroyedContextEndsItsRequestsWithoutAnswer)
{
    SystemPingService pings;
    const int descriptorsBefore = openDescriptors();
    auto* context = new QObject;
    int answers = 0;
    for (const char* address : {"127.0.0.1", "127.0.0.1", "", "0.0.0.0"})
        pings.ping(QString::fromLatin1(address), context, [&answers](std::optional<int>) { ++answers; });
    delete context;
    EXPECT_EQ(openDescriptors(), descriptorsBefore) << "sockets of ended requests are still open";
    // The loopback answers within this time: a request that were still listening would report it.
    QTest::qWait(300);
    EXPECT_EQ(answers, 0);
}

TEST(PingService, DoneMayDestroyTheContextOfOtherPendingPings)
{
    SystemPingService pings;
    for (const char* address : {"127.0.0.1", "", "10"}) {
        QObject* context = new QObject;
        int answers = 0;
        for (int i = 0; i < 3; ++i) {
            pings.ping(QString::fromLatin1(address), context, [&](std::optional<int>) {
                ++answers;
                delete context; // the window closes while its pings are under way
                context = nullptr;
            });
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers > 0; }, 3000)) << address;
        QTest::qWait(100);
        EXPECT_EQ(answers, 1) << address;
        delete context;
    }
}


TEST(PingService, RefusedIcmpSocketsGiveDashAndSayWhyOnce)
{
    SystemPingService pings;
    WithoutRawSockets withoutRaw;
    if (!withoutRaw.dropped() || icmpSocketOpens(SOCK_RAW))
        GTEST_SKIP() << "raw ICMP sockets cannot be taken away from this process";
    if (icmpSocketOpens(SOCK_DGRAM))
        GTEST_SKIP() << "datagram ICMP sockets are allowed for this group (net.ipv4.ping_group_range), "
                        "so a refusal cannot be provoked here";

    QStringList notices;
    pings.setNoticeSink([&notices](const QString& text) { notices << text; });
    const Outcome first = pingAndWait(pings, QStringLiteral("127.0.0.1"));
    const Outcome second = pingAndWait(pings, QStringLiteral("127.0.0.2"));
    pings.setNoticeSink(nullptr);

    EXPECT_TRUE(first.answered);
    EXPECT_EQ(first.pingMs, std::nullopt);
    EXPECT_TRUE(second.answered);
    EXPECT_EQ(second.pingMs, std::nullopt);
    ASSERT_EQ(notices.size(), 1) << "the reason is the same for every ping; say it once";
    EXPECT_TRUE(notices[0].contains(QStringLiteral("net.ipv4.ping_group_range"))) << notices[0].toStdString();
    EXPECT_TRUE(notices[0].contains(QStringLiteral("sysctl"))) << "no hint what to do: " << notices[0].toStdString();
}

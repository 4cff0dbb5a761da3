// The ping engine's rules with the network scripted: one request per address at a time, an
// answer given again while it is recent, a cap on requests under way, and what happens when
// callers go away or the computer cannot ping at all.
#include "PingScriptedParts.h"
#include "ping/IcmpPinger.h"
#include "ping/IcmpPingRules.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

using namespace pingtest;

namespace {
quint32 ipv4(const QString& dotted)
{
    return icmpTargetAddress(dotted).value();
}

QString nthAddress(int n)
{
    return QStringLiteral("10.1.%1.%2").arg(n / 250).arg(n % 250 + 1);
}

// What every caller heard, in the order they heard it: (caller, ping).
using Heard = std::vector<std::pair<std::string, std::optional<int>>>;

class PingEngine : public ::testing::Test {
protected:
    void SetUp() override { make({}); }

    void make(IcmpPingerTuning tuning)
    {
        pinger.reset();
        script = TransportScript{};
        pinger = std::make_unique<IcmpPinger>(
            std::make_unique<ScriptedTransport>(script), [this](const QString& text) { notices << text; }, tuning,
            [this] { return nowMs; });
    }

    void ping(const QString& address, QObject* caller, const std::string& name)
    {
        pinger->ping(address, caller, [this, name](std::optional<int> pingMs) { heard.emplace_back(name, pingMs); });
    }

    // Answers travel through the event loop; this hands out every one that is posted.
    static void deliverPosted() { QCoreApplication::sendPostedEvents(); }

    TransportScript script;
    qint64 nowMs = 1'000'000;
    QStringList notices;
    Heard heard;
    std::unique_ptr<IcmpPinger> pinger;
};
} // namespace

TEST_F(PingEngine, PingsOfOneAddressShareOneRequestAndItsAnswer)
{
    QObject first, second, third, elsewhere;
    ping(QStringLiteral("10.0.0.1"), &first, "first");
    ping(QStringLiteral("10.0.0.1"), &second, "second");
    ping(QStringLiteral("10.0.0.2"), &elsewhere, "elsewhere");
    ping(QStringLiteral("10.0.0.1"), &third, "third");
    EXPECT_EQ(script.sent, (std::vector{ipv4("10.0.0.1"), ipv4("10.0.0.2")}));

    deliverPosted();
    EXPECT_TRUE(heard.empty()) << "answered before the network did";
    script.answer(ipv4("10.0.0.1"), 42);
    EXPECT_TRUE(heard.empty()) << "answered inside the transport's report instead of through the event loop";
    deliverPosted();
    EXPECT_EQ(heard, (Heard{{"first", 42}, {"second", 42}, {"third", 42}}));
}

TEST_F(PingEngine, RecentAnswerIsGivenAgainWhileYoungerThanFiveSeconds)
{
    const struct {
        std::optional<qint64> answer;
        qint64 laterMs;
        bool reused;
    } cases[] = {
        {35, 0, true},
        {35, 4999, true},
        {35, 5000, false},
        {35, 60000, false},
        {std::nullopt, 4999, true}, // no answer is an answer too: a silent host stays without a ping
        {std::nullopt, 5000, false},
        {0, 1000, true}, // no answer, like the first time
    };
    for (const auto& c : cases) {
        const std::string label = (c.answer ? std::to_string(*c.answer) : std::string("none")) + " after " +
                                  std::to_string(c.laterMs) + " ms";
        make({});
        heard.clear();
        QObject caller;
        ping(QStringLiteral("10.0.0.7"), &caller, "first");
        script.answer(ipv4("10.0.0.7"), c.answer);
        deliverPosted();
        ASSERT_EQ(heard.size(), 1u) << label;

        nowMs += c.laterMs;
        ping(QStringLiteral("10.0.0.7"), &caller, "again");
        EXPECT_EQ(heard.size(), 1u) << label << ": a reused answer came inside ping()";
        deliverPosted();
        if (c.reused) {
            EXPECT_EQ(script.sent.size(), 1u) << label;
            ASSERT_EQ(heard.size(), 2u) << label;
            EXPECT_EQ(heard[1].second, pingMsForRoundTrip(c.answer)) << label;
        } else {
            EXPECT_EQ(script.sent.size(), 2u) << label;
            EXPECT_EQ(heard.size(), 1u) << label << ": answered before the new request was";
        }
    }
}

TEST_F(PingEngine, RequestThatCouldNotBeSentIsAskedAgainNextTime)
{
    script.results = {IcmpEchoTransport::SendResult::NotSent};
    QObject caller;
    ping(QStringLiteral("10.0.0.3"), &caller, "first");
    deliverPosted();
    EXPECT_EQ(heard, (Heard{{"first", std::nullopt}}));
    ping(QStringLiteral("10.0.0.3"), &caller, "again");
    EXPECT_EQ(script.sent.size(), 2u) << "a failed send was given again as if it were an answer";
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(PingEngine, AtMostThirtyTwoUnderWayTheRestSentInTurn)
{
    QObject caller;
    constexpr int kAddresses = 40;
    std::vector<quint32> all;
    for (int i = 0; i < kAddresses; ++i) {
        ping(nthAddress(i), &caller, std::to_string(i));
        all.push_back(ipv4(nthAddress(i)));
    }
    ASSERT_EQ(script.sent, std::vector(all.begin(), all.begin() + 32));

    // A ping of an address that waits its turn joins it; it does not jump the queue.
    ping(nthAddress(36), &caller, "36 again");
    EXPECT_EQ(script.sent.size(), 32u);

    // Each answer lets the next waiting request go, first come first sent.
    script.answer(all[4], 12);
    ASSERT_EQ(script.sent.size(), 33u);
    EXPECT_EQ(script.sent[32], all[32]);
    script.answer(all[0], std::nullopt);
    ASSERT_EQ(script.sent.size(), 34u);
    EXPECT_EQ(script.sent[33], all[33]);

    for (size_t i = 0; i < all.size(); ++i) {
        if (i != 4 && i != 0)
            script.answer(all[i], qint64(i + 1));
    }
    EXPECT_EQ(script.sent, all) << "every address asked exactly once, in the order asked";
    deliverPosted();
    EXPECT_EQ(heard.size(), size_t(kAddresses + 1));
    const auto again = std::find_if(heard.begin(), heard.end(), [](const auto& h) { return h.first == "36 again"; });
    ASSERT_NE(again, heard.end());
    EXPECT_EQ(again->second, 37);
}

TEST_F(PingEngine, CallersThatGoAwayTakeOnlyTheirOwnWaitingWithThem)
{
    make({1, 5000}); // one under way, so the others wait their turn
    const QString x = QStringLiteral("10.0.0.1"), y = QStringLiteral("10.0.0.2"), z = QStringLiteral("10.0.0.3");
    auto leaving = std::make_unique<QObject>();
    auto staying = std::make_unique<QObject>();
    ping(x, leaving.get(), "leaving");
    ping(x, staying.get(), "staying");
    ping(y, leaving.get(), "leaving");
    ping(z, staying.get(), "staying");
    ASSERT_EQ(script.sent, std::vector{ipv4(x)});

    leaving.reset();
    EXPECT_TRUE(script.abandoned.empty()) << "the request to x still has a caller";
    script.answer(ipv4(x), 20);
    deliverPosted();
    // y was only wanted by the caller that left: it is never sent.
    EXPECT_EQ(script.sent, (std::vector{ipv4(x), ipv4(z)}));

    // The last caller of a request under way goes: the request ends and frees its place.
    staying.reset();
    EXPECT_EQ(script.abandoned, std::vector{ipv4(z)});
    QObject next;
    ping(QStringLiteral("10.0.0.4"), &next, "next");
    EXPECT_EQ(script.sent.size(), 3u);
    script.answer(ipv4(z), 30); // a late report of the abandoned request changes nothing
    deliverPosted();
    EXPECT_EQ(heard, (Heard{{"staying", 20}}));
}

TEST_F(PingEngine, ComputerThatCannotPingSaysWhyOnceAndEveryPingShowsDash)
{
    using R = IcmpEchoTransport::SendResult;
    script.results = {R::Unavailable, R::Unavailable, R::Unavailable};
    QObject caller;
    for (const char* a : {"10.0.0.1", "10.0.0.2", "10.0.0.3"})
        ping(QString::fromLatin1(a), &caller, a);
    deliverPosted();
    EXPECT_EQ(heard, (Heard{{"10.0.0.1", std::nullopt}, {"10.0.0.2", std::nullopt}, {"10.0.0.3", std::nullopt}}));
    EXPECT_EQ(notices, QStringList{QStringLiteral("no ICMP here")});

    // Once it can, it does: the failures were not kept as answers.
    ping(QStringLiteral("10.0.0.1"), &caller, "later");
    EXPECT_EQ(script.sent.size(), 4u);
}

TEST_F(PingEngine, UnusableAddressesAndCallersWithoutContextStillHearOnce)
{
    QObject caller;
    for (const char* a : {"", "localhost", "0.0.0.0", "10.0.0"})
        ping(QString::fromLatin1(a), &caller, a);
    EXPECT_TRUE(script.sent.empty());

    int answers = 0;
    std::optional<int> pingMs;
    pinger->ping(QStringLiteral("10.0.0.9"), nullptr, [&](std::optional<int> answer) {
        ++answers;
        pingMs = answer;
    });
    script.answer(ipv4("10.0.0.9"), 9);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers > 0; }, 2000));
    deliverPosted();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(pingMs, 9);
    EXPECT_EQ(heard,
              (Heard{{"", std::nullopt}, {"localhost", std::nullopt}, {"0.0.0.0", std::nullopt}, {"10.0.0", std::nullopt}}));
}

// The shared-socket transport with the socket scripted: which reply belongs to which request,
// where the round trip comes from, and how one timer serves every time-out.
#include "PingScriptedParts.h"
#include "ping/IcmpEchoRequest.h"
#include "ping/IcmpPingRules.h"
#include "ping/IcmpSocketTransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pingtest;

namespace {
constexpr qint64 kNsPerMs = 1'000'000;

quint32 ipv4(const char* dotted)
{
    return icmpTargetAddress(QString::fromLatin1(dotted)).value();
}

using Answers = std::vector<std::pair<quint32, std::optional<qint64>>>;

class SocketTransport : public ::testing::Test {
protected:
    void make(IcmpEchoSocket::Kind kind)
    {
        transport.reset();
        script = SocketScript{};
        script.kind = kind;
        answers.clear();
        transport = std::make_unique<IcmpSocketTransport>([this](QString* whyNot) { return ScriptedSocket::openOn(script, whyNot); });
        transport->setAnswered([this](quint32 address, std::optional<qint64> ms) { answers.emplace_back(address, ms); });
    }
    void SetUp() override { make(IcmpEchoSocket::Kind::Raw); }

    void send(const char* dotted)
    {
        QString whyNot;
        ASSERT_EQ(transport->send(ipv4(dotted), &whyNot), IcmpEchoTransport::SendResult::Sent) << whyNot.toStdString();
    }

    SocketScript script;
    Answers answers;
    std::unique_ptr<IcmpSocketTransport> transport;
};
} // namespace

TEST_F(SocketTransport, ReplyIsTakenOnlyByTheRequestItAnswers)
{
    using Kind = IcmpEchoSocket::Kind;
    const struct {
        const char* why;
        Kind kind;
        bool fromTheOtherHost;
        int sequenceOffset;
        bool otherIdentifier;
        bool taken;
    } cases[] = {
        {"raw: the reply itself", Kind::Raw, false, 0, false, true},
        {"raw: same sequence, from the other pinged host", Kind::Raw, true, 0, false, false},
        {"raw: from the host, another sequence", Kind::Raw, false, 7, false, false},
        {"raw: another process's identifier", Kind::Raw, false, 0, true, false},
        {"datagram: the kernel's own identifier", Kind::Datagram, false, 0, true, true},
        {"datagram: same sequence, from the other pinged host", Kind::Datagram, true, 0, true, false},
        {"datagram: from the host, another sequence", Kind::Datagram, false, 1, true, false},
    };
    for (const auto& c : cases) {
        make(c.kind);
        send("10.0.0.1");
        send("10.0.0.2");
        ASSERT_EQ(script.sent.size(), 2u) << c.why;
        const SentEcho& toFirst = script.sent[0];
        IcmpEchoReplyRecord reply = script.replyTo(toFirst, 0);
        if (c.fromTheOtherHost)
            reply.source = script.sent[1].target;
        reply.sequence = quint16(reply.sequence + c.sequenceOffset);
        if (c.otherIdentifier)
            reply.identifier = quint16(reply.identifier ^ 0x5A5A);
        script.arrive({reply});

        if (c.taken) {
            EXPECT_EQ(answers, (Answers{{ipv4("10.0.0.1"), 0}})) << c.why;
        } else {
            EXPECT_TRUE(answers.empty()) << c.why;
            // The request it was not for still takes its own reply.
            script.arrive({script.replyTo(toFirst, 0)});
            EXPECT_EQ(answers, (Answers{{ipv4("10.0.0.1"), 0}})) << c.why;
        }
    }
}

TEST_F(SocketTransport, RoundTripRunsFromSendingToTheKernelsStamp)
{
    send("10.0.0.1");
    send("10.0.0.2");
    // Read long after they came, as by a busy event loop: the stamps still say 35.9 and 0.4 ms.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.elapsed() >= 80; }, 5000));
    script.arrive({script.replyTo(script.sent[0], 35'900'000), script.replyTo(script.sent[1], 400'000)});
    EXPECT_EQ(answers, (Answers{{ipv4("10.0.0.1"), 35}, {ipv4("10.0.0.2"), 0}}));
}

TEST_F(SocketTransport, OneTimerServesEveryDeadlineEarliestFirst)
{
    QElapsedTimer clock;
    clock.start();
    send("10.0.0.1");
    for (int i = 0; i < 50; ++i)
        transport->send(icmpTargetAddress(QStringLiteral("10.0.1.%1").arg(i + 1)).value(), nullptr);
    qint64 secondSentAt = -1;
    // The second batch goes out 300 ms later, from the event loop.
    QTimer::singleShot(300, transport.get(), [&] {
        secondSentAt = clock.elapsed();
        send("10.0.0.2");
    });
    const auto timers = transport->findChildren<QTimer*>();
    EXPECT_EQ(timers.size(), 1) << "one timer for all requests under way";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.empty(); }, 5000));
    const qint64 firstEndedAt = clock.elapsed();
    EXPECT_GE(firstEndedAt, kEchoTimeoutMs - 10);
    ASSERT_GE(secondSentAt, 0);
    // The first 51 end within moments of each other (on a loaded machine sending them took a
    // few milliseconds, so they may end in more than one turn), all before the later one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() >= 51u; }, 5000));
    EXPECT_EQ(answers.size(), 51u);
    EXPECT_LT(clock.elapsed() - firstEndedAt, secondSentAt) << "the first batch ended before the later request's second";
    EXPECT_EQ(transport->requestsUnderWay(), 1) << "the later request keeps its own second";
    for (const auto& [address, ms] : answers)
        EXPECT_FALSE(ms.has_value());

    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 52u; }, 5000));
    EXPECT_EQ(answers.back().first, ipv4("10.0.0.2"));
    EXPECT_GE(clock.elapsed() - secondSentAt, kEchoTimeoutMs - 10);
    EXPECT_EQ(transport->findChildren<QTimer*>().size(), 1);
}

TEST_F(SocketTransport, ReplyWaitingUnreadAtItsDeadlineCountsByItsStamp)
{
    send("10.0.0.1");
    send("10.0.0.2");
    // Neither was read before the deadline (nobody was told they were there): the one stamped
    // in time is an answer, the one stamped after its second is none.
    script.inbox.push_back(script.replyTo(script.sent[0], 500 * kNsPerMs));
    script.inbox.push_back(script.replyTo(script.sent[1], 1200 * kNsPerMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2u; }, 5000));
    EXPECT_EQ(answers, (Answers{{ipv4("10.0.0.1"), 500}, {ipv4("10.0.0.2"), std::nullopt}}));
}

TEST_F(SocketTransport, SocketIsOpenOnlyWhileRequestsAreUnderWay)
{
    send("10.0.0.1");
    send("10.0.0.2");
    EXPECT_EQ(script.opened, 1) << "one socket for all requests";
    script.arrive({script.replyTo(script.sent[0], kNsPerMs)});
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(script.open) << "closed while a request still waits";

    script.arrive({script.replyTo(script.sent[1], kNsPerMs)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !script.open; }, 2000)) << "an idle socket stays open";
    EXPECT_FALSE(transport->socketIsOpen());

    // Abandoning the last request closes it at once.
    send("10.0.0.3");
    EXPECT_EQ(script.opened, 2);
    transport->abandon(ipv4("10.0.0.3"));
    EXPECT_FALSE(script.open);
    script.refuseToOpen = true;
    QString whyNot;
    EXPECT_EQ(transport->send(ipv4("10.0.0.4"), &whyNot), IcmpEchoTransport::SendResult::Unavailable);
    EXPECT_EQ(whyNot, QStringLiteral("refused by the script"));
    EXPECT_EQ(answers.size(), 2u);
}

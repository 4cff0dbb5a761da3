/*
 * Tests the pure rules under the pinger. A dotted-quad string becomes a host-order 32-bit address
 * or nothing. A raw round trip becomes a shown ping in milliseconds or nothing. The echo round
 * trip is taken from kernel stamps unless the wall clock moved. Each test is a table of inputs
 * with their expected result, checked in a loop that labels every failure with its input.
 */
#include "ping/IcmpPingRules.h"

#include <gtest/gtest.h>

TEST(IcmpTargetAddress, DottedQuadsBecomeHostOrderAddresses)
{
    const struct {
        const char* text;
        quint32 address;
    } cases[] = {
        {"127.0.0.1", 0x7F000001u},
        {"10.219.0.2", 0x0ADB0002u},
        {"1.2.3.4", 0x01020304u},
        {"0.0.0.1", 0x00000001u},         // only the all-zero address means "none"
        {"255.255.255.254", 0xFFFFFFFEu}, // only the all-ones address means "none"
        {"192.168.100.200", 0xC0A864C8u},
    };
    for (const auto& c : cases) {
        const auto address = icmpTargetAddress(QString::fromLatin1(c.text));
        ASSERT_TRUE(address.has_value()) << c.text;
        EXPECT_EQ(*address, c.address) << c.text;
    }
}

TEST(IcmpTargetAddress, AnythingButAUsableDottedQuadGivesNothing)
{
    // Rejected here are the all-zero and all-ones addresses, the wrong number of parts, empty
    // parts, values over 255, signs, spaces, leading zeros, hex, an embedded NUL, non-ASCII
    // digits, IPv6 and a very long run of digits.
    const QString cases[] = {
        QString(),
        QStringLiteral("localhost"),
        QStringLiteral("host.example"),
        QStringLiteral("0.0.0.0"),
        QStringLiteral("255.255.255.255"),
        QStringLiteral("1.2.3"),
        QStringLiteral("127.1"),
        QStringLiteral("1.2.3.4.5"),
        QStringLiteral("1..2.3"),
        QStringLiteral(".1.2.3"),
        QStringLiteral("1.2.3.4."),
        QStringLiteral("256.1.1.1"),
        QStringLiteral("1.2.3.1000"),
        QStringLiteral("-1.2.3.4"),
        QStringLiteral("+1.2.3.4"),
        QStringLiteral(" 127.0.0.1"),
        QStringLiteral("127.0.0.1 "),
        QStringLiteral("010.0.0.1"), // octal to some converters, decimal to others
        QStringLiteral("0x7f.0.0.1"),
        QStringLiteral("127.0.0.1") + QChar(0),
        QStringLiteral("\u0661\u0662\u0667.0.0.1"), // digits, but not ASCII ones
        QStringLiteral("::1"),
        QString(10000, QLatin1Char('1')),
    };
    for (const QString& text : cases)
        EXPECT_FALSE(icmpTargetAddress(text).has_value()) << text.left(40).toStdString();
}

TEST(PingMsForRoundTrip, MillisecondsOrNoAnswer)
{
    // Only 1 through 327699 ms pass through unchanged. Zero, negatives, 327700 and anything larger
    // give no ping.
    const struct {
        std::optional<qint64> roundTripMs;
        std::optional<int> pingMs;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {0, std::nullopt},      // a host on this machine; 0 would look like the best ping there is
        {327700, std::nullopt}, // what the Windows echo call leaves behind for some failures
        {-5, std::nullopt},
        {qint64(1) << 40, std::nullopt}, // no echo waits that long, and no int holds it
        {1, 1},
        {35, 35},
        {999, 999},
        {327699, 327699},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pingMsForRoundTrip(c.roundTripMs), c.pingMs) << c.roundTripMs.value_or(-1);
}

TEST(EchoRoundTripMs, KernelStampUnlessTheWallClockWasSetMeanwhile)
{
    // All times here are in nanoseconds, so one millisecond is a million of them.
    constexpr qint64 ms = 1'000'000;
    const qint64 sent = 1'700'000'000'000'000'000;
    const struct {
        const char* why;
        qint64 stampedAfterNs;
        qint64 steadyElapsedNs;
        qint64 roundTripMs;
    } cases[] = {
        {"stamp, however late the reply was read", 35 * ms + 900'000, 65 * ms, 35},
        {"rounded down, not up", 999'999, 2 * ms, 0},
        {"exactly one millisecond", ms, ms, 1},
        {"read at once", 12 * ms, 12 * ms, 12},
        {"clock set back while waiting", -3'600'000 * ms, 40 * ms, 40},
        {"clock set forward while waiting", 3'600'000 * ms, 40 * ms, 40},
        {"both clocks read a moment apart", 40 * ms + 500'000, 40 * ms, 40},
    };
    for (const auto& c : cases)
        EXPECT_EQ(echoRoundTripMs(sent, sent + c.stampedAfterNs, c.steadyElapsedNs), c.roundTripMs) << c.why;
}

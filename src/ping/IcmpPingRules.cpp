#include "IcmpPingRules.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {
constexpr quint32 kAllOnes = 0xFFFFFFFFu;
constexpr qint64 kWindowsFailedRoundTrip = 327700; // 0x50014

// One part of a dotted quad: 1 to 3 decimal digits, no sign, no leading zero (which older
// converters read as octal, so "010" would not mean ten everywhere).
std::optional<quint32> quadPart(QStringView part)
{
    if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.front() == QLatin1Char('0')))
        return std::nullopt;
    quint32 value = 0;
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + quint32(c.unicode() - '0');
    }
    if (value > 255)
        return std::nullopt;
    return value;
}
} // namespace

std::optional<quint32> icmpTargetAddress(const QString& dottedAddress)
{
    if (dottedAddress.size() > 15)
        return std::nullopt;
    const QStringList parts = dottedAddress.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    quint32 address = 0;
    for (const QString& part : parts) {
        const auto value = quadPart(part);
        if (!value)
            return std::nullopt;
        address = (address << 8) | *value;
    }
    if (address == 0 || address == kAllOnes)
        return std::nullopt;
    return address;
}

std::optional<int> pingMsForRoundTrip(std::optional<qint64> roundTripMs)
{
    // Far past any echo time-out, and out of an int's range: no answer that could be one.
    if (!roundTripMs || *roundTripMs <= 0 || *roundTripMs == kWindowsFailedRoundTrip ||
        *roundTripMs > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*roundTripMs);
}

qint64 echoRoundTripMs(qint64 sentWallNs, qint64 receivedWallNs, qint64 steadyElapsedNs)
{
    // The two clocks are read a few instructions apart when the request leaves; allow for that.
    constexpr qint64 kClockReadingSlackNs = 1'000'000;
    constexpr qint64 kNsPerMs = 1'000'000;
    const qint64 stamped = receivedWallNs - sentWallNs;
    const qint64 steady = std::max<qint64>(steadyElapsedNs, 0);
    const qint64 roundTripNs = (stamped < 0 || stamped > steady + kClockReadingSlackNs) ? steady : stamped;
    return roundTripNs / kNsPerMs;
}

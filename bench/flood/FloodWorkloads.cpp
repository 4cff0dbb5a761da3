/*
 * Builds each flood as one buffer of CRLF-terminated server lines, together with its line count,
 * which the server reports as the drain's line total. chat cycles 50 talker nicks. names packs
 * nicks into 353 lines, then adds a 366 and join and part lines. notices wraps announcement bodies
 * from GameNotices in channel notices from rotating hosts.
 */
#include "FloodWorkloads.h"

#include "games/GameNotices.h"

namespace flood {
namespace {
QByteArray hostOf(int i) { return "127.0.0." + QByteArray::number(i % kHosts + 1); }
} // namespace

FloodWorkload chat(int count)
{
    FloodWorkload w;
    // Reserves about 90 bytes per line up front so a million-line buffer is not grown over and
    // over.
    w.bytes.reserve(qsizetype(count) * 90);
    for (int i = 0; i < count; ++i)
        w.bytes += ":p" + QByteArray::number(i % 50) + "!u@127.0.0.1 PRIVMSG " + kChannel + " :line " +
                   QByteArray::number(i) + " of the chat flood, long enough to be a sentence\r\n";
    w.lines = count;
    return w;
}

FloodWorkload names(double scale)
{
    const int nicks = int(10000 * scale);
    FloodWorkload w;
    // i advances in the inner loop. A 353 line takes nicks while it is under 480 bytes, so it can
    // end up past 480 by its last nick. n0, n7, n14 and so on carry "@".
    for (int i = 0; i < nicks;) {
        QByteArray line = ":" + kServerName + " 353 " + kSkelmarNick.toLatin1() + " = " + kChannel + " :";
        for (; i < nicks && line.size() < 480; ++i)
            line += (i % 7 == 0 ? "@" : "") + ("n" + QByteArray::number(i)) + ' ';
        w.bytes += line + "\r\n";
        ++w.lines;
    }
    w.bytes += ":" + kServerName + " 366 " + kSkelmarNick.toLatin1() + " " + kChannel + " :End of NAMES list\r\n";
    ++w.lines;
    for (int i = 0; i < nicks; ++i)
        w.bytes += ":j" + QByteArray::number(i) + "!u@" + hostOf(i) + " JOIN :" + kChannel + "\r\n";
    for (int i = 0; i < nicks; ++i)
        w.bytes += ":j" + QByteArray::number(i) + "!u@" + hostOf(i) + " PART " + kChannel + "\r\n";
    // Counts the join and part lines; the 353 and 366 lines were counted as they were added.
    w.lines += 2 * nicks;
    return w;
}

FloodWorkload notices(double scale)
{
    const int count = int(20000 * scale);
    FloodWorkload w;
    // Releases 10.5 and 9.6 from a few countries, some hosts behind a router: what copies send.
    const QString countries[] = {QStringLiteral("4C"), QStringLiteral("E6"), QStringLiteral("51"), QStringLiteral("2A")};
    for (int i = 0; i < count; ++i) {
        // The host index picks the fields: hosts not divisible by 3 pass "2" and multiples of 3
        // pass "0", the country cycles through the four codes, and every fifth host passes true.
        const int host = i % kHosts;
        const QString body =
            announcementBody(host % 3 ? QStringLiteral("2") : QStringLiteral("0"), countries[host % 4], host % 5 == 0);
        w.bytes += ":h" + QByteArray::number(host) + "!u@" + hostOf(host) + " " +
                   announcementNotice(QString::fromLatin1(kChannel), body).toLatin1() + "\r\n";
    }
    w.lines = count;
    return w;
}
} // namespace flood

/*
 * Opens an IPv4 ICMP socket by trying an unprivileged datagram socket first and a raw one second.
 * Each attempt's errno is kept, so whyNoIcmpSocket can tell a system refusal from a failure that
 * may pass.
 */
#include "IcmpSocketOpening.h"

#include <cerrno>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {
// These error codes say the system forbids or does not support this kind of socket, rather than
// that it failed this once.
bool isRefusal(int error)
{
    return error == EACCES || error == EPERM || error == EPROTONOSUPPORT || error == EAFNOSUPPORT;
}
} // namespace

OpenedIcmpSocket openIcmpSocket()
{
    OpenedIcmpSocket out;
    out.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (out.fd >= 0)
        return out;
    // This is kept so the datagram refusal can still be judged after the raw attempt also fails.
    out.datagramError = errno;
    out.type = IcmpSocketType::Raw;
    out.fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (out.fd < 0) {
        out.rawError = errno;
        return out;
    }
    // Let the kernel drop every ICMP type except echo replies before they reach us; a raw
    // socket would otherwise wake for all ICMP traffic of the machine.
    icmp_filter filter{};
    // A set bit blocks its ICMP type, so every type except echo reply is blocked.
    filter.data = ~(1u << ICMP_ECHOREPLY);
    ::setsockopt(out.fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    return out;
}

QString whyNoIcmpSocket(const OpenedIcmpSocket& failed)
{
    if (isRefusal(failed.datagramError) && isRefusal(failed.rawError)) {
        return QStringLiteral(
            "Pings are not possible on this computer: ICMP sockets are not permitted "
            "(net.ipv4.ping_group_range). Ping times show as \"-\"; an administrator can allow them "
            "with sysctl net.ipv4.ping_group_range=\"0 2147483647\".");
    }
    // The raw attempt came last, so its error is reported when it has one.
    const int error = failed.rawError ? failed.rawError : failed.datagramError;
    return QStringLiteral("Pings are not possible at the moment: an ICMP socket could not be opened (%1). "
                          "Ping times show as \"-\" while this lasts; every new ping tries again.")
        .arg(qt_error_string(error));
}

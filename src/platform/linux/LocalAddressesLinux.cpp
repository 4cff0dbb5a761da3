#include "platform/LocalAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

QList<Ipv4Bytes> localIpv4Addresses()
{
    QList<Ipv4Bytes> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    // Every interface counts, down or loopback, as in the Windows address table: the caller
    // decides what an address means.
    for (const ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
        const auto* b = reinterpret_cast<const quint8*>(&in->sin_addr.s_addr);
        out.append(Ipv4Bytes{b[0], b[1], b[2], b[3]});
    }
    freeifaddrs(list);
    return out;
}

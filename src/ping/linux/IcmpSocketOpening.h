#pragma once
#include <QString>

// Opening an ICMP socket: an unprivileged datagram socket where the system allows it
// (net.ipv4.ping_group_range), else a raw socket, which needs CAP_NET_RAW.
enum class IcmpSocketType { Datagram, Raw };

struct OpenedIcmpSocket {
    int fd = -1; // non-blocking, closed on exec; -1 when neither could be opened
    IcmpSocketType type = IcmpSocketType::Datagram;
    int datagramError = 0;
    int rawError = 0;
};

// A raw socket comes with a filter that lets only echo replies through to it.
OpenedIcmpSocket openIcmpSocket();

// Why pings are not possible, and what to do, when openIcmpSocket() opened nothing.
QString whyNoIcmpSocket(const OpenedIcmpSocket& failed);

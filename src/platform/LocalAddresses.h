#pragma once
#include <QList>
#include <QtGlobal>
#include <array>

// One IPv4 address as its four bytes in network order (192.168.0.2 is {192, 168, 0, 2}).
using Ipv4Bytes = std::array<quint8, 4>;

// The machine's IPv4 addresses, loopback included, in the order the operating system lists
// them. Empty when the list cannot be had.
QList<Ipv4Bytes> localIpv4Addresses();

/*
 * Converts the core's IPv4 addresses, order and bytes unchanged, into the Qt list type.
 */
#include "platform/LocalAddresses.h"

#include "LocalAddressesWin32Core.h"

QList<Ipv4Bytes> localIpv4Addresses()
{
    QList<Ipv4Bytes> out;
    for (const local_addresses_win32::Ipv4& address : local_addresses_win32::ipv4Addresses())
        out.append(Ipv4Bytes{address[0], address[1], address[2], address[3]});
    return out;
}

#include "platform/LocalAddresses.h"

#include <winsock2.h>
#include <iphlpapi.h>
#include <windows.h>

#include <cstddef>
#include <vector>

#ifdef _MSC_VER
#pragma comment(lib, "iphlpapi.lib")
#endif

QList<Ipv4Bytes> localIpv4Addresses()
{
    QList<Ipv4Bytes> out;
    ULONG size = 0;
    if (GetIpAddrTable(nullptr, &size, TRUE) != ERROR_INSUFFICIENT_BUFFER || size < sizeof(MIB_IPADDRTABLE))
        return out;
    std::vector<unsigned char> buffer(size);
    auto* table = reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data());
    // Unsorted: the table's own order decides which addresses take the first slots.
    if (GetIpAddrTable(table, &size, FALSE) != NO_ERROR)
        return out;
    const size_t fits = (size - offsetof(MIB_IPADDRTABLE, table)) / sizeof(MIB_IPADDRROW);
    const size_t count = table->dwNumEntries < fits ? table->dwNumEntries : fits;
    for (size_t i = 0; i < count; ++i) {
        const auto* b = reinterpret_cast<const quint8*>(&table->table[i].dwAddr);
        out.append(Ipv4Bytes{b[0], b[1], b[2], b[3]});
    }
    return out;
}

#include "LocalAddressesWin32Core.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstddef>

namespace local_addresses_win32 {

std::vector<Ipv4> ipv4Addresses()
{
    std::vector<Ipv4> out;
    // The table may grow between asking its size and reading it; ask again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ULONG size = 0;
        if (GetIpAddrTable(nullptr, &size, TRUE) != ERROR_INSUFFICIENT_BUFFER || size < sizeof(MIB_IPADDRTABLE))
            return out;
        std::vector<unsigned char> buffer(size);
        auto* table = reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data());
        // Unsorted: the table's own order decides which addresses take the first slots.
        const DWORD status = GetIpAddrTable(table, &size, FALSE);
        if (status == ERROR_INSUFFICIENT_BUFFER)
            continue;
        if (status != NO_ERROR)
            return out;
        // The count is the system's word; the rows must still fit in what was returned.
        const size_t fits = (buffer.size() - offsetof(MIB_IPADDRTABLE, table)) / sizeof(MIB_IPADDRROW);
        const size_t count = table->dwNumEntries < fits ? table->dwNumEntries : fits;
        for (size_t i = 0; i < count; ++i) {
            const auto* b = reinterpret_cast<const std::uint8_t*>(&table->table[i].dwAddr);
            out.push_back(Ipv4{b[0], b[1], b[2], b[3]});
        }
        return out;
    }
    return out;
}

} // namespace local_addresses_win32

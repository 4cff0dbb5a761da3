#pragma once
#include <array>
#include <cstdint>
#include <vector>

// The machine's IPv4 addresses from the IP address table (iphlpapi), in plain C++ so it builds
// and is tested without Qt.
namespace local_addresses_win32 {

using Ipv4 = std::array<std::uint8_t, 4>; // network order: 192.168.0.2 is {192, 168, 0, 2}

// Loopback included, in the table's own (unsorted) order; empty when the table cannot be had.
std::vector<Ipv4> ipv4Addresses();

} // namespace local_addresses_win32

// The IP address table of the prefix: loopback is there, and every address is a real one.
#include "platform/win32/LocalAddressesWin32Core.h"

#include <gtest/gtest.h>

#include <algorithm>

using local_addresses_win32::Ipv4;

TEST(LocalAddressesWin32, LoopbackIsListedAndNoAddressIsEmpty)
{
    const std::vector<Ipv4> addresses = local_addresses_win32::ipv4Addresses();
    ASSERT_FALSE(addresses.empty());
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), Ipv4{127, 0, 0, 1}), addresses.end())
        << "127.0.0.1 is missing from " << addresses.size() << " addresses";
    for (const Ipv4& address : addresses)
        EXPECT_NE(address, (Ipv4{0, 0, 0, 0}));
}

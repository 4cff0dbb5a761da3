// Name lookup through Windows Sockets: no network is needed for these names.
#include "discovery/FirstIpv4Lookup.h"

#include <gtest/gtest.h>

using Address = std::array<std::uint8_t, 4>;

TEST(FirstIpv4LookupWin32, NamesAndNumbersResolveAndBadNamesDoNot)
{
    EXPECT_EQ(firstIpv4Address("127.0.0.1"), (Address{127, 0, 0, 1}));
    EXPECT_EQ(firstIpv4Address("10.1.2.3"), (Address{10, 1, 2, 3})) << "a dotted quad needs no lookup";
    EXPECT_EQ(firstIpv4Address("localhost"), (Address{127, 0, 0, 1}));
    EXPECT_FALSE(firstIpv4Address(""));
    EXPECT_FALSE(firstIpv4Address(std::string("local\0host", 10)));
    EXPECT_FALSE(firstIpv4Address("no-such-host.invalid"));
}

#include "discovery/AddressRules.h"

#include <gtest/gtest.h>

TEST(AddressToText, WritesEachByteInDecimalWithoutLeadingZeros)
{
    EXPECT_EQ(addressToText({192, 168, 0, 2}), "192.168.0.2");
    EXPECT_EQ(addressToText({0, 0, 0, 0}), "0.0.0.0");
    EXPECT_EQ(addressToText({255, 255, 255, 255}), "255.255.255.255");
    EXPECT_EQ(addressToText({10, 7, 100, 1}), "10.7.100.1");
}

struct ExternalCase {
    const char* address;
    bool external;
};

void PrintTo(const ExternalCase& c, std::ostream* os) { *os << '"' << c.address << '"'; }

class IsExternalAddress : public ::testing::TestWithParam<ExternalCase> {};

TEST_P(IsExternalAddress, FollowsThePrefixRules)
{
    EXPECT_EQ(isExternalAddress(QString::fromLatin1(GetParam().address)), GetParam().external)
        << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(Table, IsExternalAddress, ::testing::Values(
    // Empty slots never count.
    ExternalCase{"", false},
    ExternalCase{"0.0.0.0", false},
    ExternalCase{"127.0.0.1", false},
    // Only 127.0.0.x is loopback by the rule; the rest of 127/8 is taken at its word.
    ExternalCase{"127.1.0.1", true},
    ExternalCase{"10.0.0.1", false},
    ExternalCase{"100.1.2.3", true},
    ExternalCase{"11.0.0.1", true},
    ExternalCase{"192.168.1.5", false},
    // "192.168" without the dot: a text prefix, as the rule is written.
    ExternalCase{"192.1680.0.1", false},
    ExternalCase{"192.169.0.1", true},
    // 172.16/12 by its second number, both ends of the range included.
    ExternalCase{"172.15.0.1", true},
    ExternalCase{"172.16.0.1", false},
    ExternalCase{"172.20.3.4", false},
    ExternalCase{"172.31.200.1", false},
    ExternalCase{"172.32.0.1", true},
    ExternalCase{"172.1.0.1", true},
    ExternalCase{"172.160.0.1", true},
    ExternalCase{"1.2.3.4", true}));

TEST(AnyExternal, NeedsOneExternalSlot)
{
    AddressTable onlyPrivate{"127.0.0.1", "192.168.1.5"};
    EXPECT_FALSE(anyExternal(onlyPrivate));
    EXPECT_FALSE(anyExternal(AddressTable{}));

    AddressTable lastSlotExternal{"127.0.0.1", "", "10.0.0.2", "", "", "80.1.2.3"};
    EXPECT_TRUE(anyExternal(lastSlotExternal));
}

#include "discovery/AddressTable.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(DetectAddresses, FillsSlotsInTheGivenOrder)
{
    AddressTable table;
    const auto failure = detectAddresses(table, {{127, 0, 0, 1}, {192, 168, 1, 5}, {80, 1, 2, 3}});
    EXPECT_FALSE(failure.has_value());
    EXPECT_EQ(table[0], "127.0.0.1");
    EXPECT_EQ(table[1], "192.168.1.5");
    EXPECT_EQ(table[2], "80.1.2.3");
    EXPECT_TRUE(table[3].isEmpty());
    EXPECT_TRUE(table[5].isEmpty());
}

TEST(DetectAddresses, SixAddressesFitExactly)
{
    AddressTable table;
    QList<Ipv4Bytes> six;
    for (quint8 i = 1; i <= 6; ++i)
        six.append(Ipv4Bytes{10, 0, 0, i});
    EXPECT_FALSE(detectAddresses(table, six).has_value());
    EXPECT_EQ(table[5], "10.0.0.6");
}

TEST(DetectAddresses, SeventhAddressFailsAndKeepsTheFirstSix)
{
    AddressTable table;
    QList<Ipv4Bytes> seven;
    for (quint8 i = 1; i <= 7; ++i)
        seven.append(Ipv4Bytes{10, 0, 0, i});
    // The external one comes too late to be seen: the table holds six.
    seven.append(Ipv4Bytes{80, 1, 2, 3});

    const auto failure = detectAddresses(table, seven);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->number(), 9);
    EXPECT_EQ(failure->description(), "Subscript out of range");
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(table[i], QStringLiteral("10.0.0.%1").arg(i + 1));
    EXPECT_FALSE(anyExternal(table));
}

TEST(DetectAddresses, NoAddressesLeavesTheTableEmpty)
{
    AddressTable table;
    EXPECT_FALSE(detectAddresses(table, {}).has_value());
    for (const QString& slot : table)
        EXPECT_TRUE(slot.isEmpty());
}

TEST(DetectAddresses, LocalTableHoldsThisMachinesLoopback)
{
    AddressTable table;
    const auto failure = detectLocalAddresses(table);
    // Loopback is listed like any other interface; on a machine with more than six
    // addresses it may be pushed out, and then the failure says so.
    if (!failure)
        EXPECT_NE(std::find(table.begin(), table.end(), QStringLiteral("127.0.0.1")), table.end());
    else
        EXPECT_EQ(failure->number(), 9);
    EXPECT_FALSE(table[0].isEmpty());
}

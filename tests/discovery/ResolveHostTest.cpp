// Lookups here never leave the machine: a literal, a name from the hosts file, and names the
// resolver refuses before asking any server.
#include "discovery/ResolveHost.h"

#include <gtest/gtest.h>

TEST(ResolveHost, LiteralAddressComesBackAsItself)
{
    EXPECT_EQ(resolveHost("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(resolveHost("127.3.2.1"), "127.3.2.1");
}

TEST(ResolveHost, LocalhostGivesTheLoopbackAddress)
{
    EXPECT_EQ(resolveHost("localhost"), "127.0.0.1");
}

TEST(ResolveHost, UnusableNamesGiveEmptyText)
{
    EXPECT_EQ(resolveHost(QString()), QString());
    // Longer than any host name may be.
    EXPECT_EQ(resolveHost(QString(300, QLatin1Char('a'))), QString());
    // An embedded NUL would cut the name short and look up a different one.
    EXPECT_EQ(resolveHost(QStringLiteral("localhost") + QChar(0) + QStringLiteral("evil")), QString());
    // A 64-character label cannot be put in a query, so no server is asked.
    EXPECT_EQ(resolveHost(QString(64, QLatin1Char('x')) + QStringLiteral(".test")), QString());
}

TEST(ResolveHost, IPv6LiteralIsNoIPv4Address)
{
    EXPECT_EQ(resolveHost("::1"), QString());
}

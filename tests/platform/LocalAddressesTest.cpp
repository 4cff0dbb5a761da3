#include "platform/LocalAddresses.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QSet>
#include <gtest/gtest.h>

TEST(LocalAddresses, ListsEveryInterfacesIPv4AddressIncludingLoopback)
{
    const QList<Ipv4Bytes> listed = localIpv4Addresses();
    EXPECT_TRUE(listed.contains(Ipv4Bytes{127, 0, 0, 1}));

    // Qt asks the system its own way; the two must agree on the set.
    QSet<quint32> fromQt;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            fromQt.insert(a.toIPv4Address());
    }
    QSet<quint32> ours;
    for (const Ipv4Bytes& b : listed)
        ours.insert(quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3]);
    EXPECT_EQ(ours, fromQt);
}
